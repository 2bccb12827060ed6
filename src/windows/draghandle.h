#pragma once

#include <QWidget>

namespace windows {

/** The drag handle (imgDrag): a picture that reports the presses and releases on it. */
class DragHandle final : public QWidget {
    Q_OBJECT
  public:
    explicit DragHandle(QWidget* parent);

  signals:
    void mouseDown();
    void mouseUp();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace windows
