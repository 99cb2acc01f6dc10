/*
 * onFormShow attaches a filter parented to the form, so the filter lives and dies with it. The
 * filter reacts only to the form's non-spontaneous Show events, those caused by the program, and
 * runs the handler through runGuarded.
 */
#include "platform/ui/FormShow.h"

#include "platform/ui/Messages.h"

#include <QEvent>
#include <QWidget>

namespace ui {

namespace {

class FormShowFilter : public QObject
{
public:
    FormShowFilter(QWidget *form, std::function<void()> handler)
        : QObject(form), m_form(form), m_handler(std::move(handler))
    {
        form->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_form && event->type() == QEvent::Show && !event->spontaneous())
            runGuarded(m_handler);
        // Never consumes the event, so the form still handles its Show.
        return false;
    }

private:
    QWidget *m_form;
    std::function<void()> m_handler;
};

} // namespace

void onFormShow(QWidget *form, std::function<void()> handler)
{
    new FormShowFilter(form, std::move(handler));
}

} // namespace ui
