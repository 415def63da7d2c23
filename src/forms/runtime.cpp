#include "runtime.h"

#include "error.h"
#include "form.h"
#include "msgbox.h"
#include "units.h"

#include <QApplication>
#include <QScreen>

namespace forms {

Runtime::Runtime(QObject* parent) : QObject(parent)
{
    // We decide when the program ends, not Qt: message boxes are no windows of ours.
    QApplication::setQuitOnLastWindowClosed(false);
}

Runtime::~Runtime()
{
    for (auto& form : m_forms) {
        if (form->isOpen())
            form->close();
    }
    // Windows closed last go before the application does, web views first of all.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Form& Runtime::form(const FormClass& formClass)
{
    if (Form* existing = find(QString::fromUtf8(formClass.record.name)))
        return *existing;
    m_forms.push_back(std::make_unique<Form>(*this, formClass));
    Form& made = *m_forms.back();
    connect(&made, &Form::closed, this, &Runtime::formClosed);
    return made;
}

Form* Runtime::find(const QString& name) const
{
    for (const auto& form : m_forms) {
        if (QString::fromUtf8(form->record().name) == name)
            return form.get();
    }
    return nullptr;
}

int Runtime::run(const FormClass& startup)
{
    Form& first = form(startup);
    try {
        first.show();
    } catch (const std::exception& e) {
        if (first.isOpen())
            first.close();
        const auto* error = dynamic_cast<const Error*>(&e);
        showError(error ? error->description() : QString::fromLocal8Bit(e.what()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return 1;
    }
    if (openForms() == 0)
        return 0;
    m_looping = true;
    const int status = QApplication::exec();
    m_looping = false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

bool Runtime::dispatch(Form& form, Handler handler)
{
    try {
        handler(form);
        return true;
    } catch (const Error& e) {
        showError(e.description());
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

float Runtime::screenWidth() const
{
    return twips(QGuiApplication::primaryScreen()->geometry().width());
}

float Runtime::screenHeight() const
{
    return twips(QGuiApplication::primaryScreen()->geometry().height());
}

QString Runtime::appPath() const
{
    return QCoreApplication::applicationDirPath();
}

int Runtime::openForms() const
{
    int open = 0;
    for (const auto& form : m_forms)
        open += form->isOpen() ? 1 : 0;
    return open;
}

// The message box's own rules hold for it too: modal to the program, and back at once should
// a window manager minimise it.
void Runtime::showError(const QString& description)
{
    MsgBox(description, 0x10, QStringLiteral("kelvora"));
}

void Runtime::fail(const QString& description)
{
    showError(description);
    // run() returns the status; the windows close as the run time goes.
    QCoreApplication::exit(1);
}

void Runtime::formClosed()
{
    if (openForms() > 0)
        return;
    emit lastFormClosed();
    if (m_looping)
        QCoreApplication::exit(0);
}

} // namespace forms
