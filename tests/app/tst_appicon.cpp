// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include "app/appicon.h"

// The window icon: the installed one from the icon theme, else our own drawing.
class TestAppIcon final : public QObject {
    Q_OBJECT
  private slots:
    void iconFromThemeOnlyWhenInstalled_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("name");
        QTest::newRow("run from the build: our drawing") << false << QString();
        QTest::newRow("installed: the theme's icon") << true << "io.github.picoran.Picoran";
    }
    void iconFromThemeOnlyWhenInstalled() {
        QFETCH(bool, installed);
        QTemporaryDir data;
        QDir icons(data.filePath("icons/hicolor"));
        if (installed) {
            // As installed: the SVG, and PNGs for a Qt without the SVG icon engine.
            QVERIFY(icons.mkpath("scalable/apps") && icons.mkpath("32x32/apps"));
            QVERIFY(QFile::copy(PICORAN_ICON_SVG,
                                icons.filePath("scalable/apps/io.github.picoran.Picoran.svg")));
            QPixmap png(32, 32);
            png.fill(Qt::yellow);
            QVERIFY(png.save(icons.filePath("32x32/apps/io.github.picoran.Picoran.png")));
            QFile index(icons.filePath("index.theme"));
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write(
                "[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps,32x32/apps\n\n"
                "[scalable/apps]\nSize=64\nMinSize=16\nMaxSize=512\nType=Scalable\n\n"
                "[32x32/apps]\nSize=32\nType=Fixed\n");
        }
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data.path()));
        QIcon::setThemeSearchPaths({data.filePath("icons")});
        QIcon::setThemeName(QStringLiteral("hicolor"));

        const QIcon icon = app::applicationIcon();
        QVERIFY(!icon.isNull());
        QTEST(icon.name(), "name");
        QVERIFY(!icon.pixmap(32).isNull());
    }
};

QTEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
