// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace testing {

/**
 * An fcitx5 of the test's own, on the session bus the test runs in (a private one), with its
 * home, configuration and data in a temporary folder and only the addons the quick phrase
 * needs. The data folder is also the test process's XDG_DATA_HOME.
 */
class FcitxServer final {
  public:
    FcitxServer();
    ~FcitxServer();

    /**
     * Loads our face-committing addon too, from the description at addonConf (the build
     * tree's); call before start(). Its runtime folder, where the addon writes its key, is
     * then also the test process's XDG_RUNTIME_DIR.
     */
    void addAddon(const QString& addonConf) { m_addonConf = addonConf; }
    /**
     * Starts it and waits, bounded, until it is on the bus and, with the addon, until the
     * addon has written its key: before that our program finds no addon. It logs at the
     * levels PICORAN_FCITX5_VERBOSE gives (as "--verbose=*=5"), our addon's debug by default.
     */
    bool start(QString* error);
    /** Asks it to leave and waits, bounded, until it has. */
    void stop();
    /** Its XDG_RUNTIME_DIR; a folder of its own unless given one (before start()). */
    QString runtimeDir() const;
    void setRuntimeDir(const QString& folder) { m_runtimeDir = folder; }
    /** Its XDG_DATA_HOME. */
    QString dataHome() const;
    /**
     * Whether a program's input context has the focus: its frontend is connected and the
     * keys typed into it now go through the input method.
     */
    bool hasFocusedContext(const QString& program) const;

  private:
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_addonConf;
    QString m_runtimeDir;
};

/**
 * A client of fcitx5's D-Bus frontend: one focused input context, keys sent one after the
 * other (each after the reply to the one before), and the strings the input method commits.
 */
class FcitxClient final : public QObject {
    Q_OBJECT
  public:
    /** What a frontend says of itself before anything of a field (fcitx5's GetIMInfoOnFocus). */
    static constexpr quint64 kFrontendFlags = 1ull << 23;

    /**
     * Creates the input context for program, says kFrontendFlags as GTK's frontend does before
     * the focus (unless told not to, as Qt's is silent until the focus) and, unless told
     * otherwise, gives it the focus.
     */
    bool create(QString* error, const QString& program = QStringLiteral("picoran-test"),
                bool focused = true, bool described = true);
    bool focusIn();
    bool focusOut();
    /** The field's capability flags (a password field: 1 << 3). */
    bool setCapability(quint64 flags);
    /**
     * Takes the focus, then says each of flags in a message of its own, all sent at once as
     * Qt's frontend sends them after a focus; true once each has been answered.
     */
    bool focusInSaying(const QList<quint64>& flags);

    /** The quick phrase's trigger, Super+grave (the framework's default). */
    bool trigger();
    /** Each character as a key press and release (printable ASCII only). */
    bool type(const QString& letters);
    bool escape();

    /** Everything committed so far, in order. */
    QStringList commits() const { return m_commits; }
    void clearCommits() { m_commits.clear(); }

  private slots:
    void onCommit(const QString& text);

  private:
    bool key(quint32 keysym, quint32 state);

    QString m_path;
    QStringList m_commits;
};

}  // namespace testing
