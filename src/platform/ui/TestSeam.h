#pragma once

// Recorders for tests: while a ScriptedDialogs lives, message boxes are recorded, confirmations
// take scripted answers (No when none is left: the default button), modal dialogs run a script
// instead of exec(), opened addresses and notifications are recorded.
//
//   ui::ScriptedDialogs s;
//   s.answerConfirm(true);
//   s.onModal("wMagazieCauta", [](QDialog *d) { ...fill fields...; d->...OkClick(); return ui::mrOk; });
//   form.ButtonXClick();
//   EXPECT_EQ(s.messages(), QStringList{"Datele au fost exportate."});

#include "platform/ui/Modal.h"
#include "platform/ui/Seams.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace ui {

class ScriptedDialogs : public DialogSeam, public ShellSeam, public NotifierSeam
{
public:
    // A modal script returns the modal result, or UseDialogResult to take what the dialog's
    // own buttons set (done()/acceptWith; a dialog left open counts as Cancel).
    static constexpr int UseDialogResult = -1;
    using ModalScript = std::function<int(QDialog *)>;

    struct Notification
    {
        QString name, title, text;
    };

    ScriptedDialogs()
    {
        setDialogSeam(this);
        setShellSeam(this);
        setNotifierSeam(this);
    }
    ~ScriptedDialogs() override
    {
        setDialogSeam(nullptr);
        setShellSeam(nullptr);
        setNotifierSeam(nullptr);
    }
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // --- scripting
    void answerConfirm(bool yes) { m_answers.push_back(yes); }
    void onModal(const QString &objectName, ModalScript script) { m_scripts.insert(objectName, std::move(script)); }
    void setOpenResult(bool ok) { m_openResult = ok; }

    // --- what happened
    QStringList messages() const { return m_messages; }      // information and error boxes, in order
    QStringList errors() const { return m_errors; }          // error boxes only
    QStringList errorDetails() const { return m_details; }   // behind "Detalii", one per error box
    QStringList messageDetails() const { return m_messageDetails; } // behind "Detalii", one per box of messages()
    QStringList confirmations() const { return m_questions; }
    QStringList confirmationDetails() const { return m_questionDetails; } // behind "Detalii", one per question
    QStringList modals() const { return m_modals; }          // object names of dialogs shown
    QStringList unscriptedModals() const { return m_unscripted; }
    QStringList opened() const { return m_opened; }
    const std::vector<Notification> &notifications() const { return m_notifications; }
    void clear()
    {
        m_messages.clear();
        m_errors.clear();
        m_details.clear();
        m_messageDetails.clear();
        m_questions.clear();
        m_questionDetails.clear();
        m_modals.clear();
        m_unscripted.clear();
        m_opened.clear();
        m_notifications.clear();
    }

    // --- seams
    void showMessage(const QString &text) override { showMessage(text, QString()); }
    void showMessage(const QString &text, const QString &details) override
    {
        m_messages << text;
        m_messageDetails << details;
    }
    void showError(const QString &text) override { showError(text, QString()); }
    void showError(const QString &text, const QString &details) override
    {
        m_messages << text;
        m_messageDetails << details;
        m_errors << text;
        m_details << details;
    }
    bool confirm(const QString &text) override { return confirm(text, QString()); }
    bool confirm(const QString &text, const QString &details) override
    {
        m_questions << text;
        m_questionDetails << details;
        if (m_answers.empty())
            return false;
        const bool yes = m_answers.front();
        m_answers.pop_front();
        return yes;
    }
    int runModal(QDialog *dialog) override
    {
        m_modals << dialog->objectName();
        auto it = m_scripts.find(dialog->objectName());
        if (it == m_scripts.end()) {
            m_unscripted << dialog->objectName();
            return mrCancel;
        }
        // Shown (offscreen) while the script runs, so "still open" can be checked.
        dialog->setResult(mrNone);
        dialog->show();
        const int scripted = (*it)(dialog);
        const bool closedByDialog = !dialog->isVisible();
        dialog->hide();
        if (scripted != UseDialogResult)
            return scripted;
        if (!closedByDialog || dialog->result() == QDialog::Rejected)
            return mrCancel;
        return dialog->result();
    }
    bool open(const QString &target) override
    {
        m_opened << target;
        return m_openResult;
    }
    void notify(const QString &name, const QString &title, const QString &text) override
    {
        m_notifications.push_back({name, title, text});
    }

private:
    std::deque<bool> m_answers;
    QHash<QString, ModalScript> m_scripts;
    bool m_openResult = true;
    QStringList m_messages, m_errors, m_details, m_messageDetails, m_questions, m_questionDetails, m_modals, m_unscripted, m_opened;
    std::vector<Notification> m_notifications;
};

} // namespace ui
