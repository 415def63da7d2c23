#pragma once

#include <QtGlobal>

class QUrl;
class QWebEngineView;
class QWidget;

// What the web browser control asks of the web engine, which lives in a plugin of its own
// (kelvora-webengine.so, see webbrowser.cpp for where it is looked for) so that the program neither links nor loads it before its first
// window is on the screen. Only this header is shared between the two sides.
namespace forms {

class WebEngineView {
public:
    virtual ~WebEngineView() = default;

    // The view, a child of the widget it was made for. The same object twice: this side
    // cannot convert between the two without the engine's headers.
    virtual QWidget* widget() const = 0;
    virtual QWebEngineView* view() const = 0;

    // Starts a load and returns at once.
    virtual void navigate(const QUrl& address) = 0;
};

// The plugin's one entry point: makes a view with a private, in-memory profile inside parent.
// Deleting what it returns deletes the view and its page, then the profile.
using MakeWebEngineView = WebEngineView* (*)(QWidget* parent);
inline constexpr char kMakeWebEngineView[] = "kelvora_make_web_engine_view";

} // namespace forms
