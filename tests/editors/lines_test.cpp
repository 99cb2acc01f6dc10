/*
 * Tests the article lines of the three client document kinds (Cmd_C, AVZ_C, FactCI) shown in
 * wDocsClienti: adding articles through the picker, cancelling, a line refused in mid-batch, grid
 * edits kept when the master row changes, the line editor's guards, lookups and value checks, and
 * the lines filter dialog. Each test builds documents with the fixture's doc and line helpers,
 * opens the master with search and moves to a document with locateDoc. It then scripts the modal
 * dialogs through ui::ScriptedDialogs, which also records the messages and errors shown, and calls
 * the button handlers directly. Results are checked in the database through storedLines and in the
 * datasets and grid models.
 */
#include "platform/ui/Navigator.h"

#include "EditorsTestSupport.h"

#include <QRegularExpression>
#include <QLabel>

using namespace edtest;

namespace {

// One row the scripted picker puts into its selection: article name, quantity and VAT percent.
struct Article
{
    const char *articol;
    double cant;
    double procTva;
};

// One lines panel, so a single test can loop over the three document kinds. The accessors are
// captureless lambdas, so the globals they read are looked up when called, after the fixture has
// created them, and not when kPanels is initialised. procTvaFromPicker tells whether the stored
// VAT is the picker's or the database's.
struct Panel
{
    const char *kind;
    void (TwDocsClienti::*add)();
    data::Query *(*lines)();
    data::DatasetModel *(*grid)();
    bool procTvaFromPicker;
};

const Panel kPanels[] = {
    {"Cmd_C", &TwDocsClienti::Button1Click, [] { return dmQiv_cl->dsDocPozClientiCmdC; },
     [] { return wDocsClienti->LinkGridToDataSourcebsDocPozClientiCmdC; }, false},
    {"AVZ_C", &TwDocsClienti::Button15Click, [] { return dmQiv_cl->dsDocPozClientiAvzC; },
     [] { return wDocsClienti->LinkGridToDataSourcebsDocPozClientiAvzC; }, true},
    {"FactCI", &TwDocsClienti::Button6Click, [] { return dmQiv_cl->dsDocPozClientiFactCI; },
     [] { return wDocsClienti->LinkGridToDataSourcebsDocPozClientiFactCI; }, true},
};

class LinesPanels : public EditorsTest
{
protected:
    // The picker's selection table. It outlives a single picker run, so articles left in it after
    // a cancel or refusal are still there on the next run.
    static data::MemTable *selected() { return mArticolCauta->dsSelected; }

    // The user chooses these articles in the picker (quantities and VAT as left in its
    // selection) and confirms.
    static void answerArticles(ui::ScriptedDialogs &seam, const QList<Article> &articles, int result = ui::mrOk)
    {
        // Only for result == mrOk does the handler click OK and let the dialog's own result stand.
        // Any other result is returned without OK, so the appended rows stay in the selection,
        // which the cancel test relies on.
        seam.onModal(QStringLiteral("mArticolCauta"), [articles, result](QDialog *) {
            data::MemTable *sel = selected();
            // The selection must already be open when the picker is shown, or append would have
            // nowhere to go.
            EXPECT_TRUE(sel->active());
            for (const Article &a : articles) {
                sel->append();
                sel->fieldByName(QStringLiteral("articol")).setValue(QString::fromLatin1(a.articol));
                sel->fieldByName(QStringLiteral("cant")).setValue(a.cant);
                sel->fieldByName(QStringLiteral("proc_tva")).setValue(a.procTva);
                sel->post();
            }
            if (result == ui::mrOk) {
                mArticolCauta->ButtonOK->click();
                return ui::ScriptedDialogs::UseDialogResult;
            }
            return result;
        });
    }
    // Returns the article names in the selection's record order.
    static QStringList selectedArticles()
    {
        QStringList out;
        data::MemTable *sel = selected();
        const int c = sel->fieldByName(QStringLiteral("articol")).index();
        for (int r = 0; r < sel->recordCount(); ++r)
            out << sel->valueAt(r, c).toString();
        return out;
    }
    // Joins the document's doc_poz rows, ordered by scv, as "articol:cant:proc_tva", with "-" for
    // a null VAT. The outer coalesce turns "no lines" into an empty string, e.g. two lines give
    // "E-Art 1:1:19, E-Art 2:4:19".
    static QString storedLines(const QString &nr)
    {
        return value(QStringLiteral("select coalesce(string_agg(articol || ':' || cant::float8 || ':' ||"
                                    " coalesce(proc_tva::float8::text, '-'), ', ' order by scv), '') from doc_poz"
                                    " where nr_doc = '%1'")
                         .arg(nr));
    }
};

// Runs once per panel, each on its own document E-L-<kind>.
TEST_F(LinesPanels, ThreeArticlesAreAddedInOrderWithTheirQuantitiesAndTheSelectionEmptied)
{
    for (const Panel &p : kPanels) {
        SCOPED_TRACE(p.kind);
        const QString kind = QString::fromLatin1(p.kind);
        const QString nr = QStringLiteral("E-L-") + kind;
        doc(kind, nr);
        search(kind);
        ASSERT_TRUE(locateDoc(kind, nr));
        data::Query *lines = p.lines();
        // The lines query is opened here if search left it closed, so its record count can be
        // checked afterwards.
        if (!lines->active())
            lines->open();

        ui::ScriptedDialogs seam;
        // The articles are given out of name order (2, 1, 3), so the stored scv order proves that
        // lines keep the picker's order.
        answerArticles(seam, {{"E-Art 2", 3, 5}, {"E-Art 1", 1, 5}, {"E-Art 3", 2.5, 9}});
        (wDocsClienti->*p.add)();
        EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(u'|').toStdString();
        // the order's lines take their VAT from the database (the article's 19), the others the picker's
        EXPECT_EQ(storedLines(nr), p.procTvaFromPicker ? QStringLiteral("E-Art 2:3:5, E-Art 1:1:5, E-Art 3:2.5:9")
                                                       : QStringLiteral("E-Art 2:3:19, E-Art 1:1:19, E-Art 3:2.5:19"));
        // After a successful add, both the selection table and the picker's grid are empty.
        EXPECT_EQ(selected()->recordCount(), 0);
        EXPECT_EQ(mArticolCauta->LinkGridToDataSourceBindSourceDB4->rowCount(), 0);
        EXPECT_EQ(lines->recordCount(), 3);
        EXPECT_EQ(p.grid()->rowCount(), 3);
        // Adding lines must not move the master to another document.
        EXPECT_EQ(field(master(kind), "nr_doc"), nr) << "the document moved";

        // the header totals follow a priced line
        lines->first();
        lines->edit();
        lines->fieldByName(QStringLiteral("pret")).setValue(10);
        lines->post();
        const QString expected = p.procTvaFromPicker ? QStringLiteral("30|1.5|31.5") : QStringLiteral("30|5.7|35.7");
        data::Query *m = master(kind);
        EXPECT_EQ(QStringLiteral("%1|%2|%3")
                      .arg(m->fieldByName(QStringLiteral("val_mon_marfa")).asFloat())
                      .arg(m->fieldByName(QStringLiteral("val_mon_tva")).asFloat())
                      .arg(m->fieldByName(QStringLiteral("val_mon")).asFloat()),
                  expected);
    }
}

// No locateDoc is needed here: the picker is cancelled, so no line is ever written to the current
// document.
TEST_F(LinesPanels, CancelledPickerAddsNothingAndKeepsTheSelection)
{
    doc(QStringLiteral("AVZ_C"), QStringLiteral("E-A1"));
    search(QStringLiteral("AVZ_C"));
    ui::ScriptedDialogs seam;
    answerArticles(seam, {{"E-Art 1", 1, 19}, {"E-Art 2", 2, 19}}, ui::mrCancel);
    wDocsClienti->Button15Click();
    EXPECT_EQ(storedLines(QStringLiteral("E-A1")), QString());
    EXPECT_EQ(selectedArticles(), (QStringList{QStringLiteral("E-Art 1"), QStringLiteral("E-Art 2")}));
}

// A line the database refuses in the middle of a batch: the earlier lines stay stored, the
// message is shown, and the selection keeps exactly the articles not added, so confirming
// again completes the document without a duplicated line.
TEST_F(LinesPanels, RefusedLineLeavesEarlierLinesAndOnlyTheUnaddedArticlesSelected)
{
    doc(QStringLiteral("FactCI"), QStringLiteral("E-F1"));
    search(QStringLiteral("FactCI"));
    ASSERT_TRUE(locateDoc(QStringLiteral("FactCI"), QStringLiteral("E-F1")));
    data::Query *lines = dmQiv_cl->dsDocPozClientiFactCI;

    ui::ScriptedDialogs seam;
    // a quantity beyond the column's precision: the second line is refused
    answerArticles(seam, {{"E-Art 1", 1, 19}, {"E-Art 2", 1e15, 19}, {"E-Art 3", 2, 19}});
    wDocsClienti->Button6Click();
    // Exactly one message: the batch stops at the refused line, and E-Art 3 is never tried.
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().first().contains(
        QLatin1String("Valoare invalida pentru \"cant\": 1000000000000000 (cel mult 12 cifre inainte de virgula)")))
        << seam.messages().first().toStdString();
    EXPECT_EQ(storedLines(QStringLiteral("E-F1")), QStringLiteral("E-Art 1:1:19"));
    // The refused insert must be cancelled; otherwise the dataset would stay in edit mode and
    // later posts would fail.
    EXPECT_FALSE(lines->isEditing()) << "pending line not cancelled";
    EXPECT_EQ(lines->recordCount(), 1);
    // Only E-Art 1 left the selection, so confirming again cannot add it twice.
    EXPECT_EQ(selectedArticles(), (QStringList{QStringLiteral("E-Art 2"), QStringLiteral("E-Art 3")}));
    EXPECT_EQ(mArticolCauta->LinkGridToDataSourceBindSourceDB4->rowCount(), 2);

    // the user corrects the quantity and confirms again
    seam.clear();
    // Only E-Art 2's quantity is corrected; E-Art 3 stays in the selection as left and is added
    // unchanged.
    seam.onModal(QStringLiteral("mArticolCauta"), [](QDialog *) {
        data::MemTable *sel = selected();
        EXPECT_TRUE(sel->locate(QStringLiteral("articol"), QStringLiteral("E-Art 2")));
        sel->edit();
        sel->fieldByName(QStringLiteral("cant")).setValue(4);
        sel->post();
        mArticolCauta->ButtonOK->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    wDocsClienti->Button6Click();
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(u'|').toStdString();
    // The final scv order keeps E-Art 1 first, then the two articles added on the second run.
    EXPECT_EQ(storedLines(QStringLiteral("E-F1")), QStringLiteral("E-Art 1:1:19, E-Art 2:4:19, E-Art 3:2:19"));
    EXPECT_TRUE(selectedArticles().isEmpty());
    EXPECT_EQ(lines->recordCount(), 3);
}

// A quantity typed in a lines grid is stored when the user then picks another document in the
// master grid, not dropped unseen.
TEST_F(LinesPanels, LineTypedInTheGridIsStoredWhenAnotherDocumentIsChosen)
{
    doc(QStringLiteral("Cmd_C"), QStringLiteral("E-G1"));
    // Each order gets one line, so changing the master row swaps the lines grid's contents.
    line(QStringLiteral("Cmd_C"), QStringLiteral("E-G1"), QStringLiteral("E-Art 1"), 1, 10);
    doc(QStringLiteral("Cmd_C"), QStringLiteral("E-G2"));
    line(QStringLiteral("Cmd_C"), QStringLiteral("E-G2"), QStringLiteral("E-Art 2"), 2, 10);
    search(QStringLiteral("Cmd_C"));
    ASSERT_TRUE(locateDoc(QStringLiteral("Cmd_C"), QStringLiteral("E-G1")));

    data::DatasetModel *lines = wDocsClienti->LinkGridToDataSourcebsDocPozClientiCmdC;
    // Guards that column 2 is cant, so the edit below writes the quantity and not another field.
    ASSERT_EQ(lines->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("cant"));
    // setData only edits the line in the grid model; nothing is posted yet.
    ASSERT_TRUE(lines->setData(lines->index(0, 2), QStringLiteral("7"), Qt::EditRole));
    data::DatasetModel *orders = wDocsClienti->LinkGridToDataSourcebsDocClientiCmdC;
    // Picks whichever row is not current, because the master's row order is not fixed by the test.
    const int other = orders->currentRow() == 0 ? 1 : 0;
    ui::ScriptedDialogs seam;
    // Moving the master must post the pending line edit before the lines are reloaded for E-G2.
    orders->setCurrentRow(other);
    EXPECT_EQ(field(master(QStringLiteral("Cmd_C")), "nr_doc"), QStringLiteral("E-G2"));
    EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join(u'|').toStdString();
    EXPECT_EQ(storedLines(QStringLiteral("E-G1")), QStringLiteral("E-Art 1:7:19"));
}

// For each document kind, checks that its line editor refuses to open with no search or no lines,
// shows the current line, and moves to the next one.
TEST_F(LinesPanels, LineEditorGuardsAndShowsTheCurrentLine)
{
    struct Case
    {
        const char *kind;
        void (TwDocsClienti::*edit)();
        DocEditorForm *(*editor)();
    };
    const Case cases[] = {
        {"Cmd_C", &TwDocsClienti::ButtonCmdPozEditClick, [] { return static_cast<DocEditorForm *>(wDocPozCmd); }},
        {"AVZ_C", &TwDocsClienti::ButtonAvzPozEditClick, [] { return static_cast<DocEditorForm *>(wDocPozAvz); }},
        {"FactCI", &TwDocsClienti::ButtonFactPozEditClick, [] { return static_cast<DocEditorForm *>(wDocPozFact); }},
    };
    // Calls the handler and returns the UserError's message, or an empty string when it does not
    // throw.
    auto refusal = [](TwDocsClienti *w, void (TwDocsClienti::*h)()) {
        try {
            (w->*h)();
        } catch (const ui::UserError &e) {
            return e.message();
        }
        return QString();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString kind = QString::fromLatin1(c.kind);
        // before any search, and with an empty list
        EXPECT_EQ(refusal(wDocsClienti, c.edit), QStringLiteral("Apasati butonul \"Cauta\"."));
        // a document without lines, even though the list has rows
        doc(kind, QStringLiteral("E-Gol"), 3);
        doc(kind, QStringLiteral("E-Plin"), 2);
        line(kind, QStringLiteral("E-Plin"), QStringLiteral("E-Art 1"), 2, 7);
        line(kind, QStringLiteral("E-Plin"), QStringLiteral("E-Art 2"), 5, 3);
        search(kind);
        ASSERT_TRUE(locateDoc(kind, QStringLiteral("E-Gol")));
        // A document without lines is refused although the master has rows, and the editor stays
        // hidden.
        EXPECT_EQ(refusal(wDocsClienti, c.edit), QStringLiteral("Document fara pozitii."));
        EXPECT_FALSE(c.editor()->isVisible());

        ASSERT_TRUE(locateDoc(kind, QStringLiteral("E-Plin")));
        EXPECT_EQ(refusal(wDocsClienti, c.edit), QString());
        DocLineEditor *ed = static_cast<DocLineEditor *>(c.editor());
        EXPECT_TRUE(ed->isVisible());
        // The editor opens on the first line; the article code comes from the article's data, not
        // from the line.
        EXPECT_EQ(ed->EditArticol->text(), QStringLiteral("E-Art 1"));
        EXPECT_EQ(ed->EditCodArt->text(), QStringLiteral("EA1"));
        // Only the invoice editor lets the unit of measure be edited.
        EXPECT_EQ(ed->EditUM->isReadOnly(), kind != QLatin1String("FactCI"));
        ASSERT_TRUE(ed->BindNavigator1->click(ui::Navigator::Next));
        EXPECT_EQ(ed->EditArticol->text(), QStringLiteral("E-Art 2"));

        // an edit in the line editor goes to the line and the header's totals follow
        ui::ScriptedDialogs seam;
        // A price of 4 on E-Art 2 (quantity 5) gives 20; with E-Art 1's 2 × 7 = 14 the header
        // goods total becomes 34.
        type(ed->EditPret, QStringLiteral("4"));
        // Closing is refused while the line is unposted, and the user is told to commit or cancel.
        EXPECT_FALSE(ed->close()) << "closed while the line is being edited";
        EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("Apasati tasta comit sau cancel!")});
        ASSERT_TRUE(ed->BindNavigator1->click(ui::Navigator::Post));
        EXPECT_EQ(master(kind)->fieldByName(QStringLiteral("val_mon_marfa")).asFloat(), 34.0);
        EXPECT_TRUE(ed->close());
        // Removes the round's documents and closes the master, so the next kind starts from the
        // "before any search" state.
        sql(QStringLiteral("delete from doc where nr_doc like 'E-%'"));
        master(kind)->close();
    }
}

TEST_F(LinesPanels, LineEditorLookups)
{
    doc(QStringLiteral("Cmd_C"), QStringLiteral("E-C1"));
    line(QStringLiteral("Cmd_C"), QStringLiteral("E-C1"), QStringLiteral("E-Art 1"), 1, 1);
    doc(QStringLiteral("AVZ_C"), QStringLiteral("E-A1"));
    line(QStringLiteral("AVZ_C"), QStringLiteral("E-A1"), QStringLiteral("E-Art 1"), 1, 1);
    // Both masters are searched so both line editors have an open dataset to write to.
    search(QStringLiteral("Cmd_C"));
    search(QStringLiteral("AVZ_C"));
    ui::ScriptedDialogs seam;
    // One handler serves both ComInt lookups: it clicks Button1, places dsComInt on E-CI, and
    // confirms with Button2.
    seam.onModal(QStringLiteral("wComIntCauta"), [](QDialog *) {
        wComIntCauta->Button1->click();
        EXPECT_TRUE(dmQiv_cl->dsComInt->locate(QStringLiteral("com_int"), QStringLiteral("E-CI")));
        wComIntCauta->Button2->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    answerPartner(seam, QStringLiteral("E-Cu Euro"), QStringLiteral("E-PL Magazin"));
    wDocPozCmd->EllipsesEditButtonComIntClick();
    wDocPozCmd->EllipsesEditButtonLocatieLivrareClick();
    wDocPozAvz->EllipsesEditButtonComIntClick();
    EXPECT_EQ(wDocPozCmd->EditLocatieLivrare->text(), QStringLiteral("E-PL Magazin"));
    EXPECT_EQ(wDocPozAvz->EditComInt->text(), QStringLiteral("E-CI"));
    // The lookups only fill the editors' fields; each dataset has to be posted before the query
    // can see the values.
    wDocPozCmd->dataset()->post();
    wDocPozAvz->dataset()->post();
    // Only the order got a delivery location, so the notice shows "-" for it.
    EXPECT_EQ(value("select string_agg(tip_doc || ':' || com_int || ':' || coalesce(locatie_livrare, '-'), ', ' order by"
                    " tip_doc) from doc_poz where nr_doc in ('E-C1', 'E-A1')"),
              QStringLiteral("AVZ_C:E-CI:-, Cmd_C:E-CI:E-PL Magazin"));
}

// For each kind, checks that the lines filter is refused before search and afterwards opens
// mFilterDs bound to that panel's button, grid and label.
TEST_F(LinesPanels, LinesFilterGuardAndDialog)
{
    struct Case
    {
        const char *kind;
        void (TwDocsClienti::*filter)();
        const char *caption;
        QPushButton *(*button)();
        QLabel *(*label)();
        data::DatasetModel *(*grid)();
    };
    const Case cases[] = {
        {"Cmd_C", &TwDocsClienti::ButtonCmdPozFilterClick, "Filtru - Pozitii comanda",
         [] { return wDocsClienti->ButtonCmdPozFilter; }, [] { return wDocsClienti->LabelFilterFCmdPoz; },
         [] { return wDocsClienti->LinkGridToDataSourcebsDocPozClientiCmdC; }},
        {"AVZ_C", &TwDocsClienti::ButtonAvzPozFilterClick, "Filtru - Pozitii aviz",
         [] { return wDocsClienti->ButtonAvzPozFilter; }, [] { return wDocsClienti->LabelFilterFAvzPoz; },
         [] { return wDocsClienti->LinkGridToDataSourcebsDocPozClientiAvzC; }},
        {"FactCI", &TwDocsClienti::ButtonFactPozFilterClick, "Filtru - Pozitii factura",
         [] { return wDocsClienti->ButtonFactPozFilter; }, [] { return wDocsClienti->LabelFilterFFactPoz; },
         [] { return wDocsClienti->LinkGridToDataSourcebsDocPozClientiFactCI; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // With no filter applied, every panel's label reads the default text.
        EXPECT_EQ(c.label()->text(), QStringLiteral("No filtering..."));
        try {
            (wDocsClienti->*c.filter)();
            ADD_FAILURE() << "no refusal with the lines closed";
        } catch (const ui::UserError &e) {
            // This refusal text has no final period, unlike the line editor's.
            EXPECT_EQ(e.message(), QStringLiteral("Apasati butonul \"Cauta\""));
        }
        search(QString::fromLatin1(c.kind));
        (wDocsClienti->*c.filter)();
        EXPECT_TRUE(mFilterDs->isVisible());
        EXPECT_EQ(mFilterDs->windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(mFilterDs->b, c.button());
        EXPECT_EQ(mFilterDs->lk, c.grid());
        EXPECT_EQ(mFilterDs->LabelFilter, c.label());
        // Hidden so that the next kind's call reopens it and the visibility check means something.
        mFilterDs->hide();
    }
    // After all the searches and dialogs, none of the panels' buttons is left disabled.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             wDocsClienti->Button1, wDocsClienti->Button15, wDocsClienti->Button6, wDocsClienti->ButtonCmdPozEdit,
             wDocsClienti->ButtonAvzPozEdit, wDocsClienti->ButtonFactPozEdit, wDocsClienti->ButtonCmdPozFilter,
             wDocsClienti->ButtonAvzPozFilter, wDocsClienti->ButtonFactPozFilter})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

} // namespace

// The tick of the line editor with a value the line's column cannot hold: refused before the
// server, naming the box and the range, the box keeping what was typed and nothing stored; what
// the server still refuses is said in Romanian, its own text behind "Detalii".
TEST_F(LinesPanels, LineEditorRefusesWhatTheColumnCannotHoldAndSaysTheServersRefusalsInRomanian)
{
    doc(QStringLiteral("FactCI"), QStringLiteral("E-R1"));
    line(QStringLiteral("FactCI"), QStringLiteral("E-R1"), QStringLiteral("E-Art 1"), 2, 7);
    search(QStringLiteral("FactCI"));
    ASSERT_TRUE(locateDoc(QStringLiteral("FactCI"), QStringLiteral("E-R1")));
    wDocsClienti->ButtonFactPozEditClick();
    DocLineEditor *ed = wDocPozFact;
    // Kept as the baseline that every refused post below must leave untouched.
    const QString stored = storedLines(QStringLiteral("E-R1"));
    ASSERT_TRUE(stored.startsWith(QStringLiteral("E-Art 1:2:"))) << stored.toStdString();

    struct Case
    {
        QLineEdit *box;
        const char *typed;
        const char *said;
    };
    // Each value breaks a limit the editor checks before sending anything: digits before the
    // decimal point, text length, integer range, or plain non-numeric input.
    const Case cases[] = {
        {ed->EditCant, "99999999999999999999",
         "Valoare invalida pentru \"Cantitate\": 99999999999999999999 (cel mult 12 cifre inainte de virgula)"},
        {ed->EditPret, "12345678901234", "Valoare invalida pentru \"Pret\": 12345678901234 (cel mult 13 cifre inainte de virgula)"},
        {ed->EditProcTVA, "1000", "Valoare invalida pentru \"% TVA\": 1000 (cel mult 3 cifre inainte de virgula)"},
        {ed->EditUM, "bucati", "Valoare invalida pentru \"UM\": bucati (cel mult 5 caractere)"},
        {ed->EditScv, "99999999999", "Valoare invalida pentru \"Scv\": 99999999999 (intre -2147483648 si 2147483647)"},
        {ed->EditCant, "abc", "Valoare invalida pentru \"Cantitate\": abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ui::ScriptedDialogs seam;
        const QString before = c.box->text();
        // the line opened for editing, the value typed, and the tick pressed with the focus
        // still in the box
        ASSERT_TRUE(ed->BindNavigator1->click(ui::Navigator::Edit));
        c.box->setText(QString::fromUtf8(c.typed));
        emit c.box->textEdited(c.box->text());
        // Post returns false when the editor refuses the value.
        EXPECT_FALSE(ed->BindNavigator1->click(ui::Navigator::Post));
        EXPECT_EQ(seam.errors(), QStringList{QString::fromUtf8(c.said)});
        // The box keeps what was typed, so the user can correct it.
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(storedLines(QStringLiteral("E-R1")), stored);
        // Cancel restores the box to the stored value, leaving the editor ready for the next case.
        ASSERT_TRUE(ed->BindNavigator1->click(ui::Navigator::Cancel));
        EXPECT_EQ(c.box->text(), before);
    }

    // what only the server knows: a missing quantity, and header totals past their column
    struct ServerCase
    {
        const char *cant;
        const char *pret;
        const char *said;
        const char *serverSays;
    };
    // Values that pass the editor's own checks but that the server refuses. The second case
    // overflows the header totals, not the line, since 999999999999 × 9999999999999 fits neither.
    const ServerCase server[] = {
        // the server's own words, in English or as a server set to German messages writes them
        {"", "7", "Campul \"Cantitate\" trebuie completat.", "null value in column \"cant\"|NULL-Wert in Spalte »cant«"},
        {"999999999999", "9999999999999", "Valoare in afara domeniului permis.",
         "numeric field overflow|Feldüberlauf bei Typ »numeric«"},
    };
    for (const ServerCase &c : server) {
        SCOPED_TRACE(c.said);
        ui::ScriptedDialogs seam;
        type(ed->EditCant, QString::fromLatin1(c.cant));
        type(ed->EditPret, QString::fromLatin1(c.pret));
        EXPECT_FALSE(ed->BindNavigator1->click(ui::Navigator::Post));
        // The user sees a single Romanian sentence; the server's text is kept only in the error
        // details.
        ASSERT_EQ(seam.errors(), QStringList{QString::fromUtf8(c.said)});
        // serverSays is a regular-expression alternation, so either the English or the German
        // server wording matches.
        EXPECT_TRUE(seam.errorDetails().value(0).contains(QRegularExpression(QString::fromUtf8(c.serverSays))))
            << seam.errorDetails().value(0).toStdString();
        EXPECT_EQ(storedLines(QStringLiteral("E-R1")), stored);
        ASSERT_TRUE(ed->BindNavigator1->click(ui::Navigator::Cancel));
    }
}
