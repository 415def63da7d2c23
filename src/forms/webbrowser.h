#pragma once

#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

namespace forms {

// The web browser control: an embedded web view with a private, in-memory profile (it keeps
// no cookies, cache or history on disk). Navigate() starts a load and returns at once.
class WebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent);
    ~WebBrowser() override;

    void Navigate(const QString& address);
    QWebEngineView* view() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWebEngineProfile* m_profile;
    QWebEngineView* m_view;
};

} // namespace forms
