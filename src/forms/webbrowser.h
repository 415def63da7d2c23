#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QWebEngineView;

namespace forms {

class WebEngineView;

// The web browser control: an embedded web view with a private, in-memory profile (it keeps
// no cookies, cache or history on disk). Navigate() starts a load and returns at once.
//
// The web engine is a plugin. Making the control only checks that the plugin is there (an
// Error if not, so that a window that cannot have its pane is never shown); the plugin is
// loaded and the view made once the control's window has first been painted. An address
// given before that is kept and loaded then. A plugin that does not load then takes the run
// time's error path. Where the engine's sandbox cannot run the view is never made: the pane
// stays empty.
class WebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent);
    ~WebBrowser() override;

    void Navigate(const QString& address);
    // The engine's view, or null while the window has not yet been painted (or never made).
    QWebEngineView* view() const;

signals:
    // The view exists from now on.
    void viewReady();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void attachEngine();

    QString m_plugin;
    std::unique_ptr<WebEngineView> m_engine;
    QString m_pendingAddress;
    bool m_attachQueued = false;
};

} // namespace forms
