#pragma once

#include "records.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace forms {

class Form;

// The forms run time: the registry of window instances (one per window class, made on first
// use, kept until the process ends), the one place where handlers run, and the rule that the
// program ends when its last window has closed.
class Runtime : public QObject {
    Q_OBJECT
public:
    explicit Runtime(QObject* parent = nullptr);
    ~Runtime() override;

    // The instance of that window class, made (closed) on first use.
    Form& form(const FormClass& formClass);
    // The instance of the window with that name, if it was ever made.
    Form* find(const QString& name) const;

    // Builds, loads and shows the start-up window, then runs the event loop until the last
    // window has closed. Returns the process's exit status: non-zero when the start-up
    // window could not be made.
    int run(const FormClass& startup);

    // Runs a handler. A failed platform call inside it shows the error box and ends that
    // handler; the program goes on. Returns false when the handler failed.
    bool dispatch(Form& form, Handler handler);

    // The screen, in twips.
    float screenWidth() const;
    float screenHeight() const;
    // The folder of the program's own file.
    QString appPath() const;

    int openForms() const;

    // The run time's error box.
    static void showError(const QString& description);
    // The unhandled-error path outside any handler, once the event loop runs: the error box,
    // then the end of the process with a non-zero status.
    static void fail(const QString& description);

signals:
    void lastFormClosed();

private:
    void formClosed();

    std::vector<std::unique_ptr<Form>> m_forms;
    bool m_looping = false;
};

} // namespace forms
