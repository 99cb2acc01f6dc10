/*
 * Binds Qt input controls to one field of a dataset's current row, and keeps a process-wide
 * registry of every live link so static helpers can commit, drop or list the links of one dataset.
 * Each link redraws its control from the dataset's signals, marks itself modified when the user
 * changes the control, and writes through write() when the user finishes. m_writing stops the
 * link's own write from redrawing it midway, and m_showing keeps a redraw from counting as a user
 * change. Subclasses supply the widget-specific show, read and read-only hooks and call init()
 * last; VisibilityLink separately shows or hides a widget from a Boolean field.
 */
#include "platform/data/FieldLink.h"

#include "platform/data/DataError.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace data {

namespace {
// Registry of the live links in construction order. It is a function-local static so it exists
// before the first link registers; the constructor adds to it and the destructor removes from it.
std::vector<FieldLink *> &allLinks()
{
    static std::vector<FieldLink *> links;
    return links;
}
} // namespace

// The control is the QObject parent, so the link is deleted with its control. It is registered
// even without a dataset, but then connects to nothing.
FieldLink::FieldLink(Dataset *dataset, const QString &fieldName, QWidget *control, bool readOnly)
    : QObject(control), m_dataset(dataset), m_fieldName(fieldName), m_control(control), m_readOnly(readOnly)
{
    allLinks().push_back(this);
    if (!dataset)
        return;
    // A move to another row or a change of the field layout always redraws the control, except
    // during this link's own write.
    connect(dataset, &Dataset::currentChanged, this, [this] { onDatasetChanged(); });
    // a post from code (a button, not the navigator) still takes what is being typed here
    connect(dataset, &Dataset::aboutToPost, this, [this] {
        // DropRefused: a refused text is replaced by the field's value instead of being left
        // pending in the box.
        if (m_modified)
            write(DropRefused);
    });
    connect(dataset, &Dataset::structureChanged, this, [this] { onDatasetChanged(); });
    // another control starting the edit must not wipe what the user typed here
    connect(dataset, &Dataset::stateChanged, this, [this] {
        if (!m_modified)
            onDatasetChanged();
    });
    // The signal's row is 0-based and recNo() is 1-based, so row 0 matches recNo 1; changes to
    // other rows are ignored.
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        if (m_dataset && row == m_dataset->recNo() - 1)
            onDatasetChanged();
    });
    // The field is looked up again on each signal, because a field object may be re-created; only
    // this link's column triggers a redraw.
    connect(dataset, &Dataset::editValueChanged, this, [this](int column) {
        const Field *f = field();
        if (f && f->index() == column)
            onDatasetChanged();
    });
}

FieldLink::~FieldLink()
{
    auto &links = allLinks();
    // Erase-remove: drops this link's entry from the registry.
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

void FieldLink::init()
{
    // The hooks are virtual, and a call from the base constructor would reach the base or pure
    // version; that is why subclasses call init() at the end of their own constructors.
    applyReadOnly(m_readOnly);
    refresh();
}

bool FieldLink::commitPending(Dataset *dataset)
{
    bool ok = true;
    // The loop runs over a copy. Each link is checked against the live registry before its commit,
    // so a link destroyed by an earlier commit is skipped. Because commit() is evaluated before &&
    // ok, every modified link is still committed after one fails.
    const std::vector<FieldLink *> links = allLinks(); // a commit may create or destroy links
    for (FieldLink *l : links)
        if (l->m_dataset == dataset && l->m_modified && std::find(allLinks().begin(), allLinks().end(), l) != allLinks().end())
            ok = l->commit() && ok;
    return ok;
}

QList<QWidget *> FieldLink::controlsOf(const Dataset *dataset)
{
    // Links whose control is already destroyed (null QPointer) are left out.
    QList<QWidget *> controls;
    for (const FieldLink *l : allLinks())
        if (l->m_dataset == dataset && l->m_control)
            controls << l->m_control;
    return controls;
}

QString FieldLink::captionFor(const Dataset *dataset, const QString &fieldName)
{
    // The first matching link in registration order wins; the field name matches regardless of
    // case.
    for (const FieldLink *l : allLinks())
        if (l->m_dataset == dataset && l->m_control && l->m_fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return l->caption();
    return {};
}

QString FieldLink::caption() const
{
    // An explicit caption wins over everything else. A buddy label's text is cleaned up: "*
    // &Amount:" loses the '&', then the ':', is trimmed, and loses the leading '*', giving
    // "Amount".
    if (!m_caption.isEmpty())
        return m_caption;
    if (m_control && m_control->parentWidget())
        for (const QLabel *label : m_control->parentWidget()->findChildren<QLabel *>())
            if (label->buddy() == m_control) {
                QString text = label->text();
                text.remove(QLatin1Char('&'));
                if (text.endsWith(QLatin1Char(':')))
                    text.chop(1);
                text = text.trimmed();
                if (text.startsWith(QLatin1Char('*'))) // the mark of a required box
                    text = text.mid(1).trimmed();
                return text;
            }
    const Field *f = field();
    // Used when no label names the control. Without a field (for example, a dataset that is not
    // open), the raw field name is used.
    return f ? f->displayLabel() : m_fieldName;
}

Field *FieldLink::field() const
{
    // m_dataset is a QPointer, so this is also null once the dataset is destroyed.
    if (!m_dataset)
        return nullptr;
    return m_dataset->findField(m_fieldName);
}

FieldType FieldLink::fieldType() const
{
    const Field *f = field();
    // With no field, text is parsed as plain text.
    return f ? f->type() : FieldType::String;
}

void FieldLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyReadOnly(readOnly);
}

void FieldLink::setFormat(const QString &format)
{
    m_format = format;
    refresh();
}

void FieldLink::onDatasetChanged()
{
    // edit() and setValue() emit signals during a write. Redrawing then would overwrite the
    // control before write() reads it back, so write() redraws once at its end.
    if (m_writing)
        return; // our own write: shown once it is done
    refresh();
}

void FieldLink::refresh()
{
    // While m_showing is set, userChanged() ignores any change signal the control emits while the
    // value is being put in.
    m_showing = true;
    const Field *f = field();
    QVariant v;
    // An inactive dataset shows an invalid value. A missing field shows empty text.
    if (f && m_dataset->active())
        v = f->value();
    showValue(v, f ? formatValue(v, f->type(), m_format) : QString());
    m_showing = false;
    // Every redraw ends the pending state, so whatever was typed and not written is lost.
    m_modified = false;
}

void FieldLink::report(const QString &message) const
{
    // A handler, when set, replaces the default report completely.
    if (m_errorHandler)
        m_errorHandler(message);
    else
        reportUserError(message);
}

static QString messageOf(const std::exception &e)
{
    // A DataError carries its own QString message; other exceptions fall back to what(), read as
    // UTF-8.
    if (const auto *d = dynamic_cast<const DataError *>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

bool FieldLink::startEdit()
{
    if (!m_dataset) {
        report(QStringLiteral("%1: no dataset").arg(m_fieldName));
        return false;
    }
    try {
        // Errors from edit() are reported, not thrown, so callers only see false.
        if (!m_dataset->isEditing())
            m_dataset->edit(); // appends when the dataset is empty
        return true;
    } catch (const std::exception &e) {
        report(messageOf(e));
        return false;
    }
}

void FieldLink::dropPending(Dataset *dataset)
{
    // Iterates over a snapshot of the registry, as commitPending does.
    const std::vector<FieldLink *> links = allLinks();
    for (FieldLink *l : links)
        if (l->m_dataset == dataset && l->m_modified)
            l->refresh();
}

bool FieldLink::commit() { return write(KeepRefused); }

bool FieldLink::write(Refused refused)
{
    // Returns true with nothing done when nothing is pending, for read-only links, and while a
    // write is already running. The last case covers the focus leaving for the error box and
    // calling in again.
    if (!m_modified || m_readOnly || m_writing)
        return true;
    if (!m_dataset)
        return false;
    m_writing = true;
    bool ok = false;
    try {
        Field &f = m_dataset->fieldByName(m_fieldName);
        // valueToWrite() throws InvalidValueError before edit() is called, so a refused value
        // leaves the dataset's state unchanged.
        const QVariant value = f.valueToWrite(controlValue()); // a bad value fails before the row changes state
        if (!m_dataset->isEditing())
            m_dataset->edit();
        // The Field looked up above may no longer exist after edit(), so it is looked up again by
        // name.
        m_dataset->fieldByName(m_fieldName).setValue(value); // edit() may have re-created fields
        ok = true;
    } catch (const InvalidValueError &e) {
        // The typed text is captured before any redraw can replace it.
        const QString typed = controlText();
        // KeepRefused leaves m_modified set, so the text stays pending for the user to correct.
        // Putting the dataset into edit makes a later close or move face a post or a cancel.
        if (refused == DropRefused) {
            refresh();
        } else if (!m_dataset->isEditing()) {
            // the row is being edited: closing asks for a post or a cancel, which drops the text
            try {
                m_dataset->edit();
            } catch (const std::exception &) {
                // a list that takes no edits: the refusal said below is what the user needs
            }
        }
        // still writing while the box is up: the focus leaving for it must not refuse again
        report(InvalidValueError::messageFor(typed.isNull() ? e.text() : typed, caption(), e.reason()));
        m_writing = false;
        return false;
    } catch (const std::exception &e) {
        // Any other error discards the input: the field's value is shown again.
        m_writing = false;
        refresh();
        report(messageOf(e));
        return false;
    }
    m_writing = false;
    // After a successful write the control shows the stored value in its display format, and the
    // pending flag is cleared.
    refresh();
    return ok;
}

bool FieldLink::clearField()
{
    // Works on read-only links too, since it does not go through write().
    if (!startEdit())
        return false;
    m_writing = true;
    try {
        m_dataset->fieldByName(m_fieldName).clear();
    } catch (const std::exception &e) {
        m_writing = false;
        report(messageOf(e));
        return false;
    }
    m_writing = false;
    refresh();
    return true;
}

// ---------------------------------------------------------------- line edit

LineEditLink::LineEditLink(QLineEdit *edit, Dataset *dataset, const QString &fieldName, bool readOnly)
    : FieldLink(dataset, fieldName, edit, readOnly), m_edit(edit)
{
    // textEdited fires only for user typing, not for setText(), so showing a value never marks the
    // link modified.
    connect(edit, &QLineEdit::textEdited, this, [this] { userChanged(); });
    // Fires on Return or when the focus leaves; this is the point where typed text is written.
    connect(edit, &QLineEdit::editingFinished, this, [this] { userFinished(); });
    init();
}

void LineEditLink::showValue(const QVariant &, const QString &text)
{
    m_edit->setText(text);
}

QVariant LineEditLink::controlValue() const
{
    // The text is parsed by the field's type and display format; the write then converts and
    // range-checks it.
    return parseDisplayText(m_edit->text(), fieldType(), format());
}

QString LineEditLink::controlText() const { return m_edit->text(); }

void LineEditLink::applyReadOnly(bool readOnly) { m_edit->setReadOnly(readOnly); }

// ---------------------------------------------------------------- check box

CheckBoxLink::CheckBoxLink(QCheckBox *box, Dataset *dataset, const QString &fieldName, bool readOnly)
    : FieldLink(dataset, fieldName, box, readOnly), m_box(box)
{
    // clicked is emitted only by user interaction, not by setChecked(), so the change and the
    // write happen together.
    connect(box, &QCheckBox::clicked, this, [this] { userChangedAndFinished(); });
    init();
}

void CheckBoxLink::showValue(const QVariant &value, const QString &)
{
    // A null or missing value shows unchecked, the same as false.
    if (!value.isValid() || value.isNull()) {
        m_box->setChecked(false);
        return;
    }
    // Text values count as checked only for the listed spellings (trimmed, any case); any other
    // text shows unchecked.
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed().toLower();
        m_box->setChecked(s == u"true" || s == u"t" || s == u"1" || s == u"yes");
        return;
    }
    m_box->setChecked(value.toBool());
}

// Always a bool. Coercion to the field's type happens in valueToWrite().
QVariant CheckBoxLink::controlValue() const { return m_box->isChecked(); }

void CheckBoxLink::applyReadOnly(bool readOnly)
{
    // a read-only box ignores the mouse but keeps its normal look
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    // Without focus the box also cannot be toggled from the keyboard.
    m_box->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

// ---------------------------------------------------------------- label

LabelLink::LabelLink(QLabel *label, Dataset *dataset, const QString &fieldName)
    : FieldLink(dataset, fieldName, label, true), m_label(label)
{
    // Always read-only, so write() never runs. controlValue() returns the shown text only to
    // satisfy the interface.
    init();
}

void LabelLink::showValue(const QVariant &, const QString &text) { m_label->setText(text); }

QVariant LabelLink::controlValue() const { return m_label->text(); }

// ---------------------------------------------------------------- combo box

ComboBoxLink::ComboBoxLink(QComboBox *combo, Dataset *dataset, const QString &fieldName, bool readOnly)
    : FieldLink(dataset, fieldName, combo, readOnly), m_combo(combo)
{
    // activated is emitted only for the user's choice from the list, not for setCurrentIndex(), so
    // a pick is written at once.
    connect(combo, &QComboBox::activated, this, [this] { userChangedAndFinished(); });
    // Only editable combos have a line edit; typed text there follows the same rules as a line
    // edit.
    if (QLineEdit *le = combo->lineEdit()) {
        connect(le, &QLineEdit::textEdited, this, [this] { userChanged(); });
        connect(le, &QLineEdit::editingFinished, this, [this] { userFinished(); });
    }
    init();
}

void ComboBoxLink::showValue(const QVariant &, const QString &text)
{
    if (m_combo->isEditable()) {
        m_combo->setEditText(text);
        return;
    }
    // findText() returns -1 when no item has the text, which leaves the combo with no selection.
    m_combo->setCurrentIndex(m_combo->findText(text));
}

QVariant ComboBoxLink::controlValue() const
{
    return parseDisplayText(m_combo->currentText(), fieldType(), format());
}

QString ComboBoxLink::controlText() const { return m_combo->currentText(); }

// A disabled combo also looks greyed out, unlike the check box, which keeps its normal look.
void ComboBoxLink::applyReadOnly(bool readOnly) { m_combo->setEnabled(!readOnly); }

// ---------------------------------------------------------------- factories

LineEditLink *link(QLineEdit *edit, Dataset *dataset, const QString &fieldName, bool readOnly)
{
    // Each factory returns a link owned by its control.
    return new LineEditLink(edit, dataset, fieldName, readOnly);
}
CheckBoxLink *link(QCheckBox *box, Dataset *dataset, const QString &fieldName, bool readOnly)
{
    return new CheckBoxLink(box, dataset, fieldName, readOnly);
}
LabelLink *link(QLabel *label, Dataset *dataset, const QString &fieldName)
{
    return new LabelLink(label, dataset, fieldName);
}
ComboBoxLink *link(QComboBox *combo, Dataset *dataset, const QString &fieldName, bool readOnly)
{
    return new ComboBoxLink(combo, dataset, fieldName, readOnly);
}

// ---------------------------------------------------------------- visibility

VisibilityLink::VisibilityLink(QWidget *widget, Dataset *dataset, const QString &fieldName)
    : QObject(widget), m_widget(widget), m_dataset(dataset), m_fieldName(fieldName)
{
    if (dataset) {
        // Every dataset signal triggers refresh; there is no pending-edit state here to protect.
        connect(dataset, &Dataset::currentChanged, this, &VisibilityLink::refresh);
        connect(dataset, &Dataset::structureChanged, this, &VisibilityLink::refresh);
        connect(dataset, &Dataset::rowChanged, this, &VisibilityLink::refresh);
        connect(dataset, &Dataset::stateChanged, this, &VisibilityLink::refresh);
        connect(dataset, &Dataset::editValueChanged, this, &VisibilityLink::refresh);
    }
    refresh();
}

void VisibilityLink::refresh()
{
    if (!m_widget)
        return;
    bool show = false;
    // The widget is shown only with an active dataset that has a current row (recNo above 0) or an
    // edit in progress, and a non-null field whose asBoolean() is true; a missing field keeps it
    // hidden.
    if (m_dataset && m_dataset->active() && (m_dataset->recNo() > 0 || m_dataset->isEditing()))
        if (const Field *f = m_dataset->findField(m_fieldName); f && !f->isNull())
            show = f->asBoolean();
    m_widget->setVisible(show);
}

} // namespace data
