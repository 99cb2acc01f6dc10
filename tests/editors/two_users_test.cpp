// Two users on one document: this program's editor against another user's copy of the same
// list, read and written on a connection of its own. The second post of a changed document
// is refused, the edit stays for the user to see, and a refresh shows the other user's values.

#include "platform/ui/Navigator.h"

#include "EditorsTestSupport.h"

using namespace edtest;

namespace {

// The other user's program: the same list with the same parameters, on another connection.
struct OtherUser
{
    // Each OtherUser has a connection of its own, so its reads and posts run in a session separate
    // from the editor's. The list is declared after the connection, so it is destroyed first.
    std::unique_ptr<data::Connection> con = std::make_unique<data::Connection>();
    std::unique_ptr<data::Query> list;

    // The constructor copies the SQL, every parameter value, the updating table and the key
    // fields, so both lists hold the same rows and post to the same table. The list opens here, so
    // the document must already exist.
    explicit OtherUser(data::Query &same)
    {
        wqivtest::pointAtCompany(con.get());
        list = std::make_unique<data::Query>(con.get());
        list->setSQL(same.sql());
        for (const QString &p : same.paramNames())
            list->setParam(p, same.param(p));
        list->setUpdatingTable(same.updatingTable());
        list->setKeyFields(same.keyFields());
        list->open();
    }
    void change(const QString &nr, const char *column, const QVariant &value)
    {
        // A failed ASSERT_TRUE returns only from change; the calling test carries on with the
        // failure recorded.
        ASSERT_TRUE(list->locate(QStringLiteral("nr_doc"), nr));
        list->edit();
        list->fieldByName(QString::fromLatin1(column)).setValue(value);
        list->post();
    }
};

class TwoUsers : public EditorsTest
{
};

TEST_F(TwoUsers, TheEditorsPostOfADocumentChangedMeanwhileIsRefused)
{
    doc(QStringLiteral("Cmd_C"), QStringLiteral("E-C1"), 2, QStringLiteral("obs_txt"), QStringLiteral("'citit'"));
    search(QStringLiteral("Cmd_C"));
    ASSERT_TRUE(locateDoc(QStringLiteral("Cmd_C"), QStringLiteral("E-C1")));
    data::Query *ds = dmQiv_cl->dsDocClientiCmdC;
    wDocsClienti->ButtonCmdEditClick();
    ASSERT_TRUE(wDocCmdC->isVisible());

    // The other user reads and posts after the editor has gone into edit, so the editor holds the
    // older copy of the row. The editor's post must then fail and leave both the database and the
    // typed text as they were.
    OtherUser other(*ds);
    other.change(QStringLiteral("E-C1"), "obs_txt", QStringLiteral("scris de celalalt"));

    ui::ScriptedDialogs seam;
    QLineEdit *e = wDocCmdC->EditObs;
    e->setText(QStringLiteral("scris de mine"));
    // setText alone does not emit textEdited, so both signals are emitted by hand, as typing and
    // leaving the field would, for the editor to take the text into its field.
    emit e->textEdited(QStringLiteral("scris de mine"));
    emit e->editingFinished();
    EXPECT_FALSE(wDocCmdC->BindNavigator1->click(ui::Navigator::Post));
    // Exactly one error must be shown; on failure every collected message is printed.
    ASSERT_EQ(seam.errors().size(), 1) << seam.messages().join('\n').toStdString();
    EXPECT_TRUE(seam.errors().first().contains("changed by another user since it was read"))
        << seam.errors().first().toStdString();
    EXPECT_EQ(value("select obs_txt from doc where nr_doc = 'E-C1'"), QStringLiteral("scris de celalalt"));
    EXPECT_EQ(ds->state(), data::DatasetState::Edit) << "the row stays in edit";
    EXPECT_EQ(e->text(), QStringLiteral("scris de mine"));

    // refresh: the other user's text, and the editor can be closed
    EXPECT_TRUE(wDocCmdC->BindNavigator1->click(ui::Navigator::Refresh));
    // Refresh drops the pending edit and rereads the row, so the dataset is back in Browse and the
    // line edit shows the other user's text.
    EXPECT_EQ(ds->state(), data::DatasetState::Browse);
    EXPECT_EQ(field(ds, "obs_txt"), QStringLiteral("scris de celalalt"));
    EXPECT_EQ(e->text(), QStringLiteral("scris de celalalt"));
    EXPECT_EQ(field(ds, "nr_doc"), QStringLiteral("E-C1")) << "still on the same document";

    // typed again over what is now shown, it is written
    e->setText(QStringLiteral("scris de mine"));
    emit e->textEdited(QStringLiteral("scris de mine"));
    emit e->editingFinished();
    EXPECT_TRUE(wDocCmdC->BindNavigator1->click(ui::Navigator::Post));
    EXPECT_EQ(value("select obs_txt from doc where nr_doc = 'E-C1'"), QStringLiteral("scris de mine"));
    EXPECT_TRUE(wDocCmdC->close());
}

TEST_F(TwoUsers, DifferentFieldsOfOneDocumentAreBothKept)
{
    doc(QStringLiteral("AVZ_C"), QStringLiteral("E-A1"), 2, QStringLiteral("obs_txt"), QStringLiteral("'citit'"));
    search(QStringLiteral("AVZ_C"));
    ASSERT_TRUE(locateDoc(QStringLiteral("AVZ_C"), QStringLiteral("E-A1")));
    data::Query *ds = dmQiv_cl->dsDocClientiAvzC;
    OtherUser other(*ds);
    other.change(QStringLiteral("E-A1"), "obs_txt", QStringLiteral("scris de celalalt"));

    // The dataset is edited directly, without the editor window, and only moneda changes. The post
    // must not write back the stale obs_txt it read before the other user's change.
    ds->edit();
    ds->fieldByName(QStringLiteral("moneda")).setValue(QStringLiteral("EUR"));
    ds->post();
    EXPECT_EQ(value("select moneda || '/' || obs_txt from doc where nr_doc = 'E-A1'"),
              QStringLiteral("EUR/scris de celalalt"));
    EXPECT_EQ(field(ds, "obs_txt"), QStringLiteral("scris de celalalt")) << "the row read back after the post";
}

TEST_F(TwoUsers, ALineChangedMeanwhileIsNotDeleted)
{
    doc(QStringLiteral("Cmd_C"), QStringLiteral("E-C2"));
    line(QStringLiteral("Cmd_C"), QStringLiteral("E-C2"), QStringLiteral("E-Art 1"), 2, 10);
    search(QStringLiteral("Cmd_C"));
    ASSERT_TRUE(locateDoc(QStringLiteral("Cmd_C"), QStringLiteral("E-C2")));
    data::Query *lines = dmQiv_cl->dsDocPozClientiCmdC;
    if (!lines->active())
        lines->open();
    ASSERT_EQ(lines->recordCount(), 1);

    // A plain SQL update stands for the other user, so the dataset still holds the old quantity;
    // remove must throw and leave the row in the table.
    sql("update doc_poz set cant = 5 where nr_doc = 'E-C2'"); // the other user's change
    EXPECT_THROW(lines->remove(), data::RowChangedError);
    EXPECT_EQ(value("select cant from doc_poz where nr_doc = 'E-C2'"), QStringLiteral("5.000"));
    // After a refresh the dataset holds the current quantity, and the same remove succeeds.
    lines->refresh();
    EXPECT_EQ(lines->fieldByName(QStringLiteral("cant")).asFloat(), 5.0);
    lines->remove();
    EXPECT_EQ(value("select count(*) from doc_poz where nr_doc = 'E-C2'"), QStringLiteral("0"));
}

} // namespace
