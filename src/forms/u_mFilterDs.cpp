/*
 * Implements the shared filter dialog. On each activation FormActivate builds a key from the
 * caller's button, fills the column combo from the caller's grid link, and either restores that
 * caller's remembered column, text and filter from the in-memory table or adds a row for it.
 * FormDeactivate writes the current state back. The user's edits and the buttons build an
 * expression from the chosen column name and apply it to the dataset, with the grid link switched
 * off and on around it, then show it in the labels. m_programmatic counts the dialog's own editor
 * changes, so their signals do not refilter.
 */
#include "forms/u_mFilterDs.h"

#include "platform/data/DisplayFormat.h"

#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

// Null until something creates the dialog.
TmFilterDs *mFilterDs = nullptr;

namespace {

// A text as a filter string literal: single quotes, inner quotes doubled.
QString quoted(const QString &text)
{
    // O'Brien becomes 'O''Brien'.
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Marks the dialog's own changes to its editors, so their signals are not taken for the user's.
class Programmatic
{
public:
    // Counts rather than flags, so nested guards work: two guards give 2, and signals are handled
    // only back at 0.
    explicit Programmatic(int &counter) : m_counter(counter) { ++m_counter; }
    ~Programmatic() { --m_counter; }

private:
    int &m_counter;
};

} // namespace

TmFilterDs::TmFilterDs(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mFilterDs"));
    setWindowTitle(QStringLiteral("Filtru"));
    // Non-modal, so the caller's grid stays usable while the dialog is open.
    setModal(false);

    GroupBoxFilter = new QGroupBox(QStringLiteral("Filter by"), this);
    GroupBoxFilter->setObjectName(QStringLiteral("GroupBoxFilter"));
    ComboBoxFilter = new QComboBox(GroupBoxFilter);
    ComboBoxFilter->setObjectName(QStringLiteral("ComboBoxFilter"));
    EditFilter = new QLineEdit(GroupBoxFilter);
    EditFilter->setObjectName(QStringLiteral("EditFilter"));
    EditFilter->setPlaceholderText(QStringLiteral("Filter..."));
    EditFilter->setClearButtonEnabled(true);
    auto button = [this](const char *name, const char *caption) {
        auto *pb = new QPushButton(QString::fromLatin1(caption), GroupBoxFilter);
        pb->setObjectName(QString::fromLatin1(name));
        // None of these becomes the dialog's default button, so Enter in the text box presses
        // nothing.
        pb->setAutoDefault(false);
        return pb;
    };
    ButtonTrue = button("ButtonTrue", "True");
    ButtonFalse = button("ButtonFalse", "False");
    ButtonIsNull = button("ButtonIsNull", "Is Null");
    ButtonIsNotNull = button("ButtonIsNotNull", "Is Not Null");
    ButtonFilterClear = button("ButtonFilterClear", "Clear Filter");
    DateEditFilter = new QDateEdit(GroupBoxFilter);
    DateEditFilter->setObjectName(QStringLiteral("DateEditFilter"));
    DateEditFilter->setCalendarPopup(true);
    DateEditFilter->setDate(QDate::currentDate());
    LabelFilter1 = new QLabel(noFilteringText(), this);
    LabelFilter1->setObjectName(QStringLiteral("LabelFilter1"));
    LabelFilter1->setWordWrap(true);

    auto *editors = new QHBoxLayout;
    editors->addWidget(EditFilter, 1);
    editors->addWidget(ButtonTrue);
    editors->addWidget(ButtonFalse);
    editors->addWidget(DateEditFilter, 1);
    auto *nulls = new QHBoxLayout;
    nulls->addWidget(ButtonIsNull);
    nulls->addWidget(ButtonIsNotNull);
    nulls->addStretch(1);
    nulls->addWidget(ButtonFilterClear);
    auto *group = new QVBoxLayout(GroupBoxFilter);
    group->addWidget(ComboBoxFilter);
    group->addLayout(editors);
    group->addLayout(nulls);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(GroupBoxFilter);
    lay->addWidget(LabelFilter1);
    resize(420, 180);

    FDMemTable1 = new data::MemTable(this);
    FDMemTable1->setObjectName(QStringLiteral("FDMemTable1"));
    auto field = [this](const char *name, data::FieldType type, int size) {
        data::FieldDef def;
        def.name = QString::fromLatin1(name);
        def.type = type;
        def.size = size;
        FDMemTable1->addFieldDef(def);
    };
    field("lant", data::FieldType::String, 1000);
    field("edit_filter", data::FieldType::String, 1000);
    field("index_camp", data::FieldType::Integer, 0);
    field("filtru", data::FieldType::String, 1000);
    FDMemTable1->open();

    // The dialog starts on the text editor, with the group disabled until FormActivate finds an
    // open dataset.
    showEditor(Editor::Text);
    GroupBoxFilter->setEnabled(false);

    // Signals raised while m_programmatic is above 0 come from the dialog itself and are dropped.
    connect(ComboBoxFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_programmatic)
            ui::runGuarded([this] { ComboBoxFilterChange(); });
    });
    connect(EditFilter, &QLineEdit::textChanged, this, [this] {
        if (!m_programmatic)
            ui::runGuarded([this] { EditFilterChangeTracking(); });
    });
    // Fires on every date change, so each new date refilters at once.
    connect(DateEditFilter, &QDateEdit::dateChanged, this, [this] {
        if (!m_programmatic)
            ui::runGuarded([this] { DateEditFilterClosePicker(); });
    });
    ui::connectGuarded(ButtonTrue, &QPushButton::clicked, this, [this] { ButtonTrueClick(); });
    ui::connectGuarded(ButtonFalse, &QPushButton::clicked, this, [this] { ButtonFalseClick(); });
    ui::connectGuarded(ButtonIsNull, &QPushButton::clicked, this, [this] { ButtonIsNullClick(); });
    ui::connectGuarded(ButtonIsNotNull, &QPushButton::clicked, this, [this] { ButtonIsNotNullClick(); });
    ui::connectGuarded(ButtonFilterClear, &QPushButton::clicked, this, [this] { ButtonFilterClearClick(); });
}

// Names are joined with no separator: ButtonFilter in Top in window wOrders gives
// ButtonFilterTopwOrders. An unnamed parent adds nothing.
QString TmFilterDs::callerKey(const QWidget *button)
{
    QString key;
    for (const QWidget *w = button; w; w = w->parentWidget()) {
        key += w->objectName();
        if (w->isWindow()) {
            // An unnamed window would give two screens' buttons the same key.
            if (w->objectName().isEmpty())
                key += QString::fromLatin1(w->metaObject()->className());
            break;
        }
    }
    return key;
}

void TmFilterDs::changeEvent(QEvent *event)
{
    // The base handler runs first; only activation changes go further.
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        ui::runGuarded([this] { FormActivate(); });
    else
        ui::runGuarded([this] { FormDeactivate(); });
}

QLabel *TmFilterDs::callerLabel() const { return LabelFilter ? LabelFilter : LabelFilter1; }

void TmFilterDs::watchDataset(data::Dataset *dataset)
{
    // The same dataset with a live connection keeps its watch rather than connecting twice.
    if (ds == dataset && m_dsWatch)
        return;
    disconnect(m_dsWatch);
    ds = dataset;
    if (ds) {
        // The group box follows the dataset opening and closing while the dialog is shown.
        m_dsWatch = connect(ds, &data::Dataset::stateChanged, this,
                            [this] { GroupBoxFilter->setEnabled(ds && ds->active()); });
    }
}

bool TmFilterDs::findMemoryRow(const QString &key)
{
    // The reads that follow rely on the found row being the table's current row.
    return FDMemTable1->locate(QStringLiteral("lant"), key);
}

void TmFilterDs::FormActivate()
{
    // With no caller button the dialog changes nothing.
    if (!b)
        return; // shown without a caller
    newLant = callerKey(b);
    if (!LabelFilter)
        LabelFilter = LabelFilter1;
    // The dataset is taken from the link at each activation, so a link that now shows another
    // dataset is watched anew.
    watchDataset(lk ? lk->dataset() : nullptr);
    GroupBoxFilter->setEnabled(ds && ds->active());
    if (ds)
        ds->setFilterCaseInsensitive(true);

    // The same caller as last time keeps the combo, editor and text as the user left them.
    if (newLant == oldLant)
        return;
    oldLant = newLant;

    {
        // Clearing and filling the combo moves its index; the guard keeps that from filtering.
        Programmatic guard(m_programmatic);
        ComboBoxFilter->clear();
        if (lk) {
            QStringList names;
            for (const auto &c : lk->effectiveColumns())
                names << c.field;
            ComboBoxFilter->addItems(names);
        }
    }

    if (findMemoryRow(newLant)) {
        const int index = FDMemTable1->fieldByName(QStringLiteral("index_camp")).asInteger();
        const QString text = FDMemTable1->fieldByName(QStringLiteral("edit_filter")).asString();
        const QString filter = FDMemTable1->fieldByName(QStringLiteral("filtru")).asString();
        // A saved index the combo no longer has falls back to 0: a saved 5 with three columns
        // gives 0.
        const int column = index >= 0 && index < ComboBoxFilter->count() ? index : 0;
        Programmatic guard(m_programmatic);
        ComboBoxFilter->setCurrentIndex(column);
        switchEditor(column);
        // Only a text column gets its text back; other editors keep what they held.
        if (editorFor(column) == Editor::Text)
            EditFilter->setText(text);
        // The filter is still on the dataset; the caller's label already shows it.
        showInLabels(filter, false);
        return;
    }

    {
        Programmatic guard(m_programmatic);
        // -1 when the grid gave no columns.
        ComboBoxFilter->setCurrentIndex(ComboBoxFilter->count() ? 0 : -1);
        switchEditor(0);
        if (editorFor(0) == Editor::Text)
            EditFilter->clear();
    }
    // A dataset that is not filtered counts as having no filter, whatever text its filter holds.
    const QString current = ds && ds->filtered() ? ds->filter() : QString();
    FDMemTable1->append();
    FDMemTable1->fieldByName(QStringLiteral("lant")).setValue(newLant);
    FDMemTable1->fieldByName(QStringLiteral("edit_filter")).setValue(EditFilter->text());
    FDMemTable1->fieldByName(QStringLiteral("index_camp")).setValue(0);
    FDMemTable1->fieldByName(QStringLiteral("filtru")).setValue(current);
    FDMemTable1->post();
    // A dataset another caller already filtered keeps showing that filter.
    showInLabels(current, true);
}

void TmFilterDs::FormDeactivate()
{
    // Nothing is saved without a caller key or when its row is missing.
    if (oldLant.isEmpty() || !findMemoryRow(oldLant))
        return;
    FDMemTable1->edit();
    FDMemTable1->fieldByName(QStringLiteral("edit_filter")).setValue(EditFilter->text());
    FDMemTable1->fieldByName(QStringLiteral("index_camp")).setValue(ComboBoxFilter->currentIndex());
    // The stored filter is the one on the dataset, or empty when unfiltered.
    FDMemTable1->fieldByName(QStringLiteral("filtru")).setValue(ds && ds->filtered() ? ds->filter() : QString());
    FDMemTable1->post();
}

TmFilterDs::Editor TmFilterDs::editorFor(int columnIndex) const
{
    // Text is the fallback for no dataset, an index out of range or a name the dataset lacks.
    if (!ds || columnIndex < 0 || columnIndex >= ComboBoxFilter->count())
        return Editor::Text;
    const data::Field *f = ds->findField(ComboBoxFilter->itemText(columnIndex));
    if (!f)
        return Editor::Text;
    if (f->type() == data::FieldType::Boolean)
        return Editor::Boolean;
    if (f->isDateLike())
        return Editor::Date;
    return Editor::Text;
}

void TmFilterDs::showEditor(Editor editor)
{
    // Exactly one editor shows (text box, True and False, or date box); the null and Clear buttons
    // always stay visible.
    EditFilter->setVisible(editor == Editor::Text);
    ButtonTrue->setVisible(editor == Editor::Boolean);
    ButtonFalse->setVisible(editor == Editor::Boolean);
    DateEditFilter->setVisible(editor == Editor::Date);
}

void TmFilterDs::switchEditor(int columnIndex)
{
    const Editor editor = editorFor(columnIndex);
    showEditor(editor);
    // The date box takes the current row's value when it has one, under the guard so it does not
    // filter.
    if (editor == Editor::Date && ds && ds->active()) {
        const data::Field *f = ds->findField(ComboBoxFilter->itemText(columnIndex));
        if (f && !f->isNull()) {
            Programmatic guard(m_programmatic);
            DateEditFilter->setDate(f->asDate());
        }
    }
}

void TmFilterDs::ComboBoxFilterChange()
{
    const int index = ComboBoxFilter->currentIndex();
    switchEditor(index);
    // Another text column starts from an empty box, which removes a text filter in force.
    if (editorFor(index) == Editor::Text && !EditFilter->text().isEmpty())
        EditFilter->clear(); // reaches EditFilterChangeTracking as a change of the box
}

QString TmFilterDs::chosenColumn() const { return ComboBoxFilter->currentText(); }

data::Dataset &TmFilterDs::requireDataset() const
{
    if (!ds || !ds->active())
        throw ui::UserError(QStringLiteral("Apasati butonul \"Cauta\""));
    return *ds;
}

void TmFilterDs::applyFilter(const QString &expression)
{
    // Throws before the link is touched when there is no open dataset.
    data::Dataset &d = requireDataset();
    // Through the grid link, as every reload of a grid: off, change the rows, on again.
    if (lk)
        lk->setActive(false);
    try {
        d.setFilter(expression);
        d.setFiltered(true);
    } catch (...) {
        if (lk)
            lk->setActive(true);
        throw;
    }
    if (lk)
        lk->setActive(true);
    // The labels show the filter as the dataset reads it back.
    showInLabels(d.filter(), true);
}

void TmFilterDs::removeFilter()
{
    // Without a dataset only the labels reset; unlike applyFilter, nothing throws.
    if (ds) {
        if (lk)
            lk->setActive(false);
        ds->setFiltered(false);
        ds->setFilter(QString());
        if (lk)
            lk->setActive(true);
    }
    showInLabels(QString(), true);
}

void TmFilterDs::showInLabels(const QString &expression, bool callerToo)
{
    // An empty expression shows as noFilteringText.
    const QString text = expression.isEmpty() ? noFilteringText() : expression;
    LabelFilter1->setText(text);
    if (callerToo)
        callerLabel()->setText(text);
}

void TmFilterDs::EditFilterChangeTracking()
{
    const QString text = EditFilter->text();
    if (text.isEmpty()) {
        removeFilter();
        return;
    }
    // A prefix match: column nume and text Ion give nume like 'Ion%', case-insensitive as
    // FormActivate set it.
    applyFilter(chosenColumn() + QStringLiteral(" like ") + quoted(text + QLatin1Char('%')));
}

void TmFilterDs::ButtonTrueClick() { applyFilter(chosenColumn() + QStringLiteral(" = True")); }
void TmFilterDs::ButtonFalseClick() { applyFilter(chosenColumn() + QStringLiteral(" = False")); }
void TmFilterDs::ButtonIsNullClick() { applyFilter(chosenColumn() + QStringLiteral(" = Null")); }
// Gives, for example, not nume = Null.
void TmFilterDs::ButtonIsNotNullClick() { applyFilter(QStringLiteral("not ") + chosenColumn() + QStringLiteral(" = Null")); }

void TmFilterDs::ButtonFilterClearClick()
{
    {
        // Guarded, so the clear does not remove the filter a second time; removeFilter runs once
        // below.
        Programmatic guard(m_programmatic);
        EditFilter->clear();
    }
    removeFilter();
}

void TmFilterDs::DateEditFilterClosePicker()
{
    // The date goes into the expression as text in the short date format, quoted like typed text.
    const QString text = DateEditFilter->date().toString(data::shortDateFormat());
    applyFilter(chosenColumn() + QStringLiteral(" = ") + quoted(text));
}
