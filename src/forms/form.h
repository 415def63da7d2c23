#pragma once

#include "error.h"
#include "records.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <map>
#include <optional>
#include <string>

namespace forms {

class Runtime;
class FormWindow;

// The single instance of a window class. It is closed (no window, no controls) or open;
// showing a closed one builds the window afresh from its record, closing destroys the window
// and its controls but not the instance.
class Form : public QObject {
    Q_OBJECT
public:
    Form(Runtime& runtime, const FormClass& formClass);
    ~Form() override;

    Runtime& runtime() const { return m_runtime; }
    const FormClass& formClass() const { return m_class; }
    const WindowRecord& record() const { return m_class.record; }
    bool isOpen() const { return m_window != nullptr; }

    // Builds a closed window, runs its Load handler and shows it, modeless and without an
    // owner; an open window is only restored if minimised and brought to the front. Throws Error.
    void show();
    // Destroys the window and its controls; the instance stays.
    void close();

    // The outer window, frame and caption bar included, in twips.
    float left() const;
    float top() const;
    float width() const;
    float height() const;
    void setLeft(float twips);
    void setTop(float twips);

    QWidget* window() const;
    // A windowed control of the open window; throws Error when there is none by that name.
    QWidget* control(const char* name, int index = -1) const;
    template <class T> T& control(const char* name, int index = -1) const
    {
        T* typed = qobject_cast<T*>(control(name, index));
        if (!typed)
            throw Error(QStringLiteral("控件 %1 不是所需的类型。").arg(QLatin1String(name)));
        return *typed;
    }

    // Runs the handler bound to that event of that control, if any, through the run time.
    void raise(const ControlRecord& control, Event event);

signals:
    void opened();
    void closed();

private:
    friend class FormWindow;
    void build();
    void windowClosedByUser();
    FormWindow& openWindow() const;

    Runtime& m_runtime;
    const FormClass& m_class;
    FormWindow* m_window = nullptr;
    std::map<std::pair<std::string, int>, QWidget*> m_controls;
    std::optional<float> m_left, m_top;
    // Decoded once and given to every window built: Qt keeps what it derives from an icon's
    // pixmaps for the window manager in its pixmap cache under the pixmaps' own keys, so a
    // fresh decode per show would fill that cache anew each time.
    QIcon m_icon;
};

} // namespace forms
