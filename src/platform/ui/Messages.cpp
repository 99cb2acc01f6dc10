#include "platform/ui/Messages.h"

#include "platform/data/DataError.h"
#include "platform/ui/Seams.h"

namespace ui {

void showMessage(const QString &text) { dialogSeam().showMessage(text); }
void showError(const QString &text) { dialogSeam().showError(text); }
void showError(const QString &text, const QString &details) { dialogSeam().showError(text, details); }

namespace {
std::function<QString(const std::exception &)> &detailsReader()
{
    static std::function<QString(const std::exception &)> reader;
    return reader;
}
} // namespace

void setErrorDetailsReader(std::function<QString(const std::exception &)> reader)
{
    detailsReader() = std::move(reader);
}

QString errorDetails(const std::exception &e)
{
    if (const auto *u = dynamic_cast<const UserError *>(&e))
        return u->details();
    return detailsReader() ? detailsReader()(e) : QString();
}
bool confirm(const QString &text) { return dialogSeam().confirm(text); }

QString errorText(const std::exception &e)
{
    if (const auto *u = dynamic_cast<const UserError *>(&e))
        return u->message();
    if (const auto *d = dynamic_cast<const data::DataError *>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

bool runGuarded(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        showError(errorText(e), errorDetails(e));
    } catch (...) {
        showError(QStringLiteral("Unexpected error"));
    }
    return false;
}

} // namespace ui
