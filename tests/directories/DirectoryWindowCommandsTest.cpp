// The directory window's calculated columns, the values a new row starts
// with, and the commands that reach beyond the window: the certificate
// request and the owner list's Excel export.
#include "directories/window/DirectoryForm.h"

#include "core/data/DataSet.h"
#include "directories/items/OwnerListDir.h"
#include "directories/window/ShowDirectory.h"
#include "documents/ports/DepositoryRequests.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"

#include "DirectoryWindowTestSupport.h"

#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// One row is inserted for each case, found by its key, and its calculated columns are read as
// text. A null counts as no: agr_of_sign is inserted as null and its column reads "Нет", just as
// via_ta with 'N' does.
TEST_F(DirectoryWindowTest, CalculatedColumnsShowTheTextsOfTheirRowsValues)
{
    // The upsert forces the label of ('YESNO', 'applied', 'Y') to "Применяется" even where the
    // database already has that entry. Because the label differs from the plain "Да", the accounts
    // case shows that managing_attorney_lkp takes its text from display_values.
    Exec(QStringLiteral(
        "insert into persons (person_code, short_name, is_registrator, ta_agreement, via_ta, agr_of_sign) values "
        "('RG1', 'Регистратор', 'Y', 'Y', 'N', null);"
        "insert into persons (person_code, short_name, is_client, clr_client_member) values ('CL1', 'Клиент', 'Y', 'Y');"
        "insert into display_values (group_id, field_name, field_value, display_value) values ('YESNO', 'applied', "
        "'Y', 'Применяется') on conflict (group_id, field_name, field_value) do update set display_value = "
        "excluded.display_value;"
        "insert into accounts (account_code, person_code, managing_attorney) values ('AC1', 'CL1', 'Y');"
        "insert into issuers (person_code, short_name) values ('IS1', 'Эмитент один');"
        "insert into securities (security_c, short_name, issuer_code) values ('SEC1', 'Бумага', 'IS1');"
        "insert into rpz_clients (rpztr_code, in_use, is_ccp, is_clearingorg) values ('RPZ1', 'Y', 'Y', 'N')"));
    const struct
    {
        TDirectoryType type;
        const char* keyField;
        const char* key;
        // Pairs of field and expected text. The list must not be empty, and its first field must
        // be a column the grid shows, because the check of ShownFields reads front().
        std::vector<std::pair<const char*, const char*>> texts;
    } cases[] = {
        {dtRegistrators, "person_code", "RG1",
         {{"ta_agreement_calc", "Да"}, {"via_tacalc", "Нет"}, {"Agr_of_sign_calc", "Нет"}}},
        {dtClients, "person_code", "CL1", {{"clr_client_member_calc", "Да"}}},
        {dtAccounts, "account_code", "AC1", {{"managing_attorney_lkp", "Применяется"}}},
        {dtSecurities, "security_c", "SEC1", {{"issuer_short_name", "Эмитент один"}}},
        // A type listed by a statement of its own gets its yes/no columns too.
        {dtRpzClients, "rpztr_code", "RPZ1", {{"clc_central_contrag", "Да"}, {"clc_cliring_org", "Нет"}}},
    };
    for (const auto& c : cases) {
        TfrmDirectory form;
        form.SetDirectoryType(c.type);
        TDataSet* data = form.DataSet();
        // A failed lookup ends the test here, since the row number taken next would belong to some
        // other row.
        ASSERT_TRUE(data->Locate(QString::fromLatin1(c.keyField), QString::fromLatin1(c.key))) << c.type;
        // The number is taken before First() moves the cursor away, so the text below is asked for
        // by row number and not through the current record.
        const int row = data->CurrentRow();
        data->First();
        for (const auto& [field, text] : c.texts) {
            const TField& f = data->FieldByName(QString::fromLatin1(field));
            // The grid reads the text of a row that need not be current.
            EXPECT_EQ(data->DisplayTextAt(row, f.Index()), QString::fromUtf8(text)) << c.type << " " << field;
        }
        EXPECT_TRUE(form.ShownFields().contains(QString::fromLatin1(c.texts.front().first), Qt::CaseInsensitive))
            << c.type;
        form.btCancel->click();
    }
}

// The scripted editor serves as a probe: btAdd opens it on the freshly appended row, the script
// copies the starting values into seen, and the comparison follows once the click has returned.
TEST_F(DirectoryWindowTest, ANewRowStartsWithTheTypesValuesAndTheParentKey)
{
    GrantEditing();
    UseScriptedEditor(dtAccounts);
    UseScriptedEditor(dtRegistrators);
    QVariantList seen;
    TScriptedItemEditor::script = [&](TDataSet& row) {
        // Both cases run the same script, so the values of the case before have to go first.
        seen.clear();
        // Fields are read in this fixed order and those a type lacks are skipped, so the length of
        // the expected list depends on the type. Accounts give two values, person_code and
        // managing_attorney; registrators give four, person_code, is_registrator, via_ta and
        // ta_agreement.
        for (const char* name : {"person_code", "managing_attorney", "is_registrator", "via_ta", "ta_agreement"})
            if (const TField* f = row.FindField(QString::fromLatin1(name)))
                seen << f->AsString();
        // Returning false refuses the row, so the window has no change to ask about when it is
        // cancelled.
        return false;
    };
    const struct
    {
        TDirectoryType type;
        const char* parentField;
        const char* parentValue;
        // Expected values in the order the script reads them. The parent key O'P1 has to reach the
        // row with its single apostrophe, not doubled as it would be inside an SQL literal.
        QVariantList values;
    } cases[] = {
        {dtAccounts, "PERSON_CODE", "O'P1", {QStringLiteral("O'P1"), QStringLiteral("N")}},
        {dtRegistrators, "", "",
         {QString(), QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("N")}},
    };
    for (const auto& c : cases) {
        // A new window for each case keeps the parent set for the accounts from reaching the
        // registrators.
        TfrmDirectory form;
        form.SetDirectoryType(c.type);
        if (*c.parentField)
            form.SetParent(QString::fromLatin1(c.parentField), QString::fromUtf8(c.parentValue), vtString);
        // The parent has to be set before this click, because the starting values are already in
        // the row when the editor opens.
        form.btAdd->click();
        EXPECT_EQ(seen, c.values) << c.type;
        form.btCancel->click();
    }
}

// Stands in for the real sender: it keeps the type of each request in order, ignores the hashes
// and sends nothing.
class RecordingRequests final : public IDepositoryRequests
{
public:
    void SendDepositoryRequest(TZeltRequestType type, const TMissedHashes&) override { sent.push_back(type); }
    std::vector<TZeltRequestType> sent;
};

// The same window is asked twice, first without the rights and then with them. The first click
// must end in the refusal text and no request, the second in one certificate request and no
// further text.
TEST_F(DirectoryWindowTest, TheCertificateRequestNeedsTheRightsToSend)
{
    RecordingRequests requests;
    // The former sender is kept so that it can be put back at the end; requests is a local object,
    // and the registered pointer must not outlive it. The checks in between are EXPECT, which do
    // not leave the test early.
    IDepositoryRequests* previous = SetDepositoryRequests(&requests);
    // The plug-in of the transit participants is not there: the window's
    // command is driven on a window of another type.
    TfrmDirectory form;
    form.SetDirectoryType(dtCurrencies);
    form.btnSentRequestCertsClick();
    EXPECT_EQ(Texts(), QStringList{sDirectoryNoRights});
    EXPECT_TRUE(requests.sent.empty());

    GrantEditing();
    // The category's id is looked up by its code, so the test does not depend on how the database
    // numbers its categories.
    Exec(QStringLiteral("insert into s_users_doc_categories_rights (user_id, doc_category_id) select %1, "
                        "doc_category_id from doc_categories where code = 'kvbOtherDocs'")
             .arg(userId));
    // The session user is applied again once the new right is stored, and before the second click.
    ApplySessionUser(db(), userId, QStringLiteral("tester"));
    form.btnSentRequestCertsClick();
    EXPECT_EQ(requests.sent, std::vector<TZeltRequestType>{TZeltRequestType::zrtCertificate});
    // The one text is still the refusal of the first click, so the successful request added no
    // message.
    EXPECT_EQ(Texts().size(), 1);
    SetDepositoryRequests(previous);
    form.btCancel->click();
}

TEST_F(DirectoryWindowTest, TheExcelExportProposesItsFileAndKeepsTheFolder)
{
    GrantEditing();
    // The scripted file dialog returns this path, while files.proposed and files.filter keep what
    // the window offered to it.
    files.answer = m_dir.file(QStringLiteral("owners.xlsx"));
    TfrmDirectory form;
    form.SetDirectoryType(dtOwnerList);
    form.btExportXlsx->click();
    EXPECT_TRUE(files.proposed.startsWith(QStringLiteral("Owner_list_"))) << files.proposed.toStdString();
    EXPECT_TRUE(files.proposed.endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(files.filter, QStringLiteral("Книга Excel (*.xlsx)|*.xlsx"));
    // The folder alone is remembered, without owners.xlsx, and that happens even though the export
    // goes on to report a failure.
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("LastDir")), m_dir.path());
    // The export itself is the owner list's; until it is there its failure is shown.
    ASSERT_EQ(Texts().size(), 1);
    form.btCancel->click();
}

// Adds two owners and replaces the owner list's editor with a counter, so tests can tell that
// editing was asked for without an editor window opening.
class DirectoryOwnersTest : public DirectoryWindowTest
{
protected:
    void SetUp() override
    {
        DirectoryWindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        GrantEditing();
        // Two rows are needed: a window narrowed to ZA1 shows one, and clearing the filter must
        // bring at least the other one back.
        Exec(QStringLiteral("insert into rd_owner_list (owner_list_id, person_code, name, short_name, person_type, "
                            "state) values (9101, 'ZA1', 'Клиент 1', 'ZA1', 'LEGL', 'A'), "
                            "(9102, 'ZA2', 'Клиент 2', 'ZA2', 'LEGL', 'A')"));
        // The editor table is shared beyond this object and the new entry captures this, so the
        // entry must be replaced before the fixture is destroyed.
        m_previous = SetDirectoryEditorRow(
            dtOwnerList, {{}, [this](const QSqlDatabase& connection) -> std::unique_ptr<TDirectory> {
                              return std::make_unique<TOwnerListDir>(
                                  connection, [this](TDBOwnerList&, QWidget*, bool& changed) {
                                      // Counts the call and reports neither a change nor an
                                      // accepted edit, so the inserted owners stay as they are.
                                      ++edited;
                                      changed = false;
                                      return false;
                                  });
                          }});
    }
    void TearDown() override
    {
        SetDirectoryEditorRow(dtOwnerList, m_previous);
        DirectoryWindowTest::TearDown();
    }

    int edited = 0;

private:
    TDirectoryEditorRow m_previous;
};

// The window opens narrowed to ZA1. Adding must first announce and clear the filter, both in the
// data set and in the boxes of the panel, and then call the editor once.
TEST_F(DirectoryOwnersTest, AddingClearsTheFilterFirst)
{
    int shown = 0;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        // A cast to a reference throws std::bad_cast if a dialog of another kind turns up, so it
        // cannot be mistaken for the directory window.
        auto& form = dynamic_cast<TfrmDirectory&>(dialog);
        ++shown;
        EXPECT_EQ(form.DataSet()->RecordCount(), 1);
        EXPECT_EQ(form.grdDirectory->selectionMode(), QAbstractItemView::ExtendedSelection);
        form.btAdd->click();
        EXPECT_EQ(form.DataSet()->Filter(), QString());
        EXPECT_FALSE(form.FltPanel->HasFilledFilters());
        // A lower bound, because the table may hold owners besides the two inserted by the
        // fixture.
        EXPECT_GE(form.DataSet()->RecordCount(), 2);
        form.btCancel->click();
        return form.result();
    });
    ShowDirectoryEx(dtOwnerList, QVariant(), {}, vtString, QStringLiteral("ZA1"), QStringLiteral("person_code"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(edited, 1);
    // value(0) gives an empty string when no text was shown, so the check then fails instead of
    // reading past the end of the list.
    EXPECT_EQ(Texts().value(0), QStringLiteral("При добавлении новой записи фильтр будет очищен!"));
}

// With EDIT in the request list the call goes straight to the editor of the row found by
// person_code: no dialog reaches the runner, the callback runs once, and no lock is left behind.
TEST_F(DirectoryOwnersTest, TheOwnerListsEditRequestEditsTheClientWithoutAWindow)
{
    int shown = 0;
    ScopedDialogRunner runner([&](QDialog& dialog) {
        ++shown;
        return dialog.result();
    });
    ShowDirectoryEx(dtOwnerList, QVariantList{QStringLiteral("62"), QStringLiteral("EDIT")}, {}, vtString,
                    QStringLiteral("ZA2"), QStringLiteral("person_code"));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks")).toInt(), 0);
}

} // namespace

namespace {

// Views of persons and a table without a key of its own are written by the
// type's own key when the window closes with OK.
TEST_F(DirectoryWindowTest, RowsOfViewsAndOfTablesWithoutAKeyAreWrittenOnOk)
{
    GrantEditing();
    // Each person carries the flag of one type, so that it appears in the view listing that type.
    Exec(QStringLiteral(
        "insert into persons (person_code, short_name, is_deponent) values ('DP1', 'Депонент', 'Y');"
        "insert into persons (person_code, short_name, is_client) values ('CL2', 'Клиент', 'Y');"
        "insert into persons (person_code, short_name, is_registrator) values ('RG2', 'Регистратор', 'Y');"
        "insert into rpz_clients (rpztr_code, in_use, short_name) values ('RPZ2', 'Y', 'Клиент репозитария')"));
    const struct
    {
        TDirectoryType type;
        const char* keyField;
        const char* key;
        const char* field;
        // Reads the underlying table itself, so the check does not rely on the view or on the
        // window's own copy of the row.
        const char* readBack;
    } cases[] = {
        {dtDeponents, "person_code", "DP1", "short_name", "select short_name from persons where person_code = 'DP1'"},
        {dtClients, "person_code", "CL2", "short_name", "select short_name from persons where person_code = 'CL2'"},
        {dtRegistrators, "person_code", "RG2", "short_name",
         "select short_name from persons where person_code = 'RG2'"},
        {dtRpzClients, "rpztr_code", "RPZ2", "short_name", "select short_name from rpz_clients where rpztr_code = 'RPZ2'"},
    };
    for (const auto& c : cases) {
        UseScriptedEditor(c.type);
        const QString field = QString::fromLatin1(c.field);
        // The script is a static member that outlives this pass of the loop, so it holds its own
        // copy of field; a reference would be left dangling.
        TScriptedItemEditor::script = [field](TDataSet& row) {
            row.FieldByName(field).SetAsString(QStringLiteral("Изменено"));
            return true;
        };
        TfrmDirectory form;
        form.SetDirectoryType(c.type);
        // A read-only window would refuse the edit, so the case stops here with the type named
        // rather than failing later on the stored name.
        ASSERT_FALSE(form.ReadOnly()) << c.type;
        ASSERT_TRUE(form.DataSet()->Locate(QString::fromLatin1(c.keyField), QString::fromLatin1(c.key))) << c.type;
        form.btEdit->click();
        form.btOk->click();
        EXPECT_EQ(Scalar(QString::fromLatin1(c.readBack)).toString().trimmed(), QStringLiteral("Изменено")) << c.type;
    }
}

} // namespace

namespace {

// A new filter resets the grid's rows; the columns stay those the type shows,
// for a table type and for a plug-in alike.
TEST_F(DirectoryWindowTest, TheColumnsStayAsTheTypeShowsThemWhenTheRowsAreFilteredAnew)
{
    for (TDirectoryType type : {dtAccounts, dtEntrustors}) {
        TfrmDirectory form;
        form.SetDirectoryType(type);
        // The list must not be empty, otherwise the comparison after filtering would hold for two
        // empty lists and prove nothing.
        const QStringList shown = form.ShownFields();
        ASSERT_FALSE(shown.isEmpty()) << type;
        // The condition is meant to match no row, so the columns have to survive an empty result
        // as well.
        form.SetFilter(QStringLiteral("(person_code='NOBODY')"));
        EXPECT_EQ(form.ShownFields(), shown) << type;
        form.btCancel->click();
    }
}

} // namespace
