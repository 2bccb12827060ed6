#pragma once

#include <QPushButton>

namespace windows {

/**
 * A face button (cmdKao(k)) on the main window or the palette. It reports every mouse
 * button's press and release with its index and the button code of kao::KaoSlots, and
 * swallows them, so no press on a face button reaches the window behind it.
 */
class FaceButton final : public QPushButton {
    Q_OBJECT
  public:
    FaceButton(int index, QWidget* parent);

    int index() const { return m_index; }
    /** The button code for a Qt mouse button: 1 left, 2 right, 4 middle, 8 any other. */
    static int buttonCode(Qt::MouseButton button);

  signals:
    void mouseDown(int index, int button);
    void mouseUp(int index, int button);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_index;
};

}  // namespace windows
