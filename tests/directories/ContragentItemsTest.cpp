// The item editors of a counterparty's accounts and identifiers.
#include "directories/items/ContragentItems.h"

#include "../editing/EditingTestSupport.h"
#include "../testsupport/QStringPrinter.h"

#include "core/data/KVBClientDataSet.h"
#include "core/settings/ParamStores.h"
#include "editing/ports/OpenDocParams.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// A counterparty's accounts, with no rows.
std::unique_ptr<TKVBClientDataSet> Accounts()
{
    // Field names only and no rows; each test appends the one account it needs, so no case sees
    // the values of another.
    return MakeDataSet({QStringLiteral("contragent_acc_id"), QStringLiteral("account_code"),
                        QStringLiteral("account_type"), QStringLiteral("schema_type"), QStringLiteral("security_c"),
                        QStringLiteral("state_regi"), QStringLiteral("comment"), QStringLiteral("id_type"),
                        QStringLiteral("organization"), QStringLiteral("scheme_name")});
}

// The using-declaration makes FixChanges callable from the test, which can then write the combo
// box into the row without closing the dialog.
class TAccountEditorProbe : public TfrmDirectoryItemContrAccounts
{
public:
    using TfrmDirectoryItemContrAccounts::FixChanges;
};

TEST(ContragentAccountEditor, ShowsTheStoredSchemaTypeCaseBlindAndWritesItAsListed)
{
    // The stored "partad_rci" is shown by its caption and written back in capitals even though
    // nothing was chosen. A value outside the list, such as "OTHER", shows as empty and is written
    // as NULL, so merely fixing the changes drops it.
    const struct
    {
        const char* stored;
        const char* shown;
        int chosen; // -1: keep what is shown
        const char* written;
        bool writtenNull;
    } cases[] = {
        {"partad_rci", "Для паев", -1, "PARTAD_RCI", false},
        {"PARTAD", "Не для паев", 2, "FORALL", false},
        {"", "", -1, "", true},
        {"OTHER", "", -1, "", true},
        {"ForAll", "Для всех", 0, "PARTAD", false},
    };
    for (const auto& c : cases) {
        const auto accounts = Accounts();
        accounts->Append();
        accounts->FieldByName(QStringLiteral("schema_type")).SetAsString(QString::fromLatin1(c.stored));
        accounts->Post();

        TAccountEditorProbe editor;
        editor.SetDataSet(accounts.get());
        EXPECT_EQ(editor.cbSchemaType->currentText(), QString::fromUtf8(c.shown)) << c.stored;
        // Index 0 is written as PARTAD and 2 as FORALL; with -1 the box is left as the bound row
        // set it.
        if (c.chosen >= 0)
            editor.cbSchemaType->setCurrentIndex(c.chosen);
        editor.FixChanges();
        // FixChanges may leave the row in edit state or may have changed nothing, so it is posted
        // only when an edit is open.
        if (accounts->State() != dsBrowse)
            accounts->Post();
        const TField& written = accounts->FieldByName(QStringLiteral("schema_type"));
        EXPECT_EQ(written.AsString(), QString::fromLatin1(c.written)) << c.stored;
        // A NULL field also reads as an empty text, so the comparison above cannot tell the two
        // apart and IsNull is checked as well.
        EXPECT_EQ(written.IsNull(), c.writtenNull) << c.stored;
    }
}

// The captions are set by the constructors alone, with no data set bound.
TEST(ContragentIdEditor, IsCaptionedAsThePartysIdentifier)
{
    TfrmDirectoryItemContragentId editor;
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Идентификатор стороны"));
    TfrmDirectoryItemContrAccounts accounts;
    EXPECT_EQ(accounts.windowTitle(), QStringLiteral("Счет контрагента"));
}

// Entries of the account, identifier type and scheme dictionaries in the
// general set of the depository's formats.
class ContragentAccountEditorDb : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here. Otherwise the dictionary entries would be added without a usable
        // database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // One entry for each dictionary: Q1 for account types, QI01 for identifier types and QS01
        // for schemes. The tests below treat these as the valid codes of the PARTAD schema type.
        AddPartadDicts({
            QStringLiteral("('ACCT', 'Q1', 'Q1', 'Счет тестовый', 'ONE', 'Y', 1, 'Y', 'PARTAD', 'FRD_11_01')"),
            QStringLiteral("('IDTP', 'QI01', 'QI01', 'Тип тестовый', 'ONE', 'Y', 1, 'Y', 'PARTAD', 'FRD_11_01')"),
            QStringLiteral("('SCHM', 'QS01', 'QS01', 'Схема тестовая', 'ONE', 'Y', 1, 'Y', 'PARTAD', 'FRD_11_01')"),
        });
    }
};

// The account's dictionaries follow the schema type chosen, and a code
// outside them is reported by its own text.
TEST_F(ContragentAccountEditorDb, CodesOutsideTheDictionariesOfTheChosenSchemaTypeAreReported)
{
    const QString accountType = QStringLiteral("Q1");
    const QString accountTypeText = QStringLiteral("тип счета не совпадает с выбранным типом документа");
    const QString idTypeText = QStringLiteral("тип идентификатора не совпадает с выбранным типом документа");
    const QString schemeText = QStringLiteral("Наименование схемы кодировки не совпадает с выбранным типом документа");
    // Empty identifier type and scheme pass, so only a filled code is looked up. Q9 gives the
    // account type's error alone, and two ZZZZ codes give both other errors, with the identifier
    // type before the scheme.
    const struct
    {
        QString accountType, idType, scheme;
        QStringList reported;
    } cases[] = {
        {accountType, QString(), QString(), {}},
        {accountType, QStringLiteral("QI01"), QStringLiteral("QS01"), {}},
        {QStringLiteral("Q9"), QString(), QString(), {accountTypeText}},
        {accountType, QStringLiteral("ZZZZ"), QStringLiteral("ZZZZ"), {idTypeText, schemeText}},
    };
    for (const auto& c : cases) {
        const auto accounts = Accounts();
        accounts->Append();
        // The entries added in SetUp belong to this schema type, so Q1, QI01 and QS01 are found
        // only if the editor looks under it.
        accounts->FieldByName(QStringLiteral("schema_type")).SetAsString(QStringLiteral("PARTAD"));
        accounts->FieldByName(QStringLiteral("account_type")).SetAsString(c.accountType);
        accounts->FieldByName(QStringLiteral("id_type")).SetAsString(c.idType);
        accounts->FieldByName(QStringLiteral("scheme_name")).SetAsString(c.scheme);
        accounts->Post();
        TfrmDirectoryItemContrAccounts editor;
        editor.SetDataSet(accounts.get());
        OrderSyntaxChecker().BeginChecking();
        editor.SyntaxCheck();
        QStringList reported;
        // The nearly empty account may fail other checks too, so only the three dictionary errors
        // are collected and compared.
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            if (info.Description == accountTypeText || info.Description == idTypeText || info.Description == schemeText)
                reported << info.Description;
        EXPECT_EQ(reported, c.reported) << c.accountType.toStdString() << " " << c.idType.toStdString();
    }
    // The last case leaves two errors in the shared checker; starting a new check drops them
    // before the next test.
    OrderSyntaxChecker().BeginChecking();
}

TEST_F(ContragentAccountEditorDb, TheDictionariesAreThoseOfTheSchemaTypeChosen)
{
    const auto accounts = Accounts();
    accounts->Append();
    accounts->Post();
    TfrmDirectoryItemContrAccounts editor;
    editor.SetDataSet(accounts.get());
    // The row has no schema type yet, and in that state the edits query the view that joins the
    // dictionaries.
    for (TDBCodeEdit* edit : {editor.edAccountType, editor.edIdType, editor.edSchemeName})
        EXPECT_TRUE(edit->SQLText().contains(QStringLiteral("v_partad_dicts_union"))) << edit->SQLText().toStdString();
    // Changing the box must rebuild the queries of the three edits at once, without fixing changes
    // or binding the row again.
    editor.cbSchemaType->setCurrentIndex(1);
    for (TDBCodeEdit* edit : {editor.edAccountType, editor.edIdType, editor.edSchemeName})
        EXPECT_TRUE(edit->SQLText().contains(QStringLiteral("v_partad_dicts_rci"))) << edit->SQLText().toStdString();
    // Each edit must still ask for its own kind of entry after the switch, or a scheme code could
    // be offered as an account type.
    EXPECT_TRUE(editor.edAccountType->SQLText().contains(QStringLiteral("'ACCT'")));
    EXPECT_TRUE(editor.edIdType->SQLText().contains(QStringLiteral("'IDTP'")));
    EXPECT_TRUE(editor.edSchemeName->SQLText().contains(QStringLiteral("'SCHM'")));
    // The typed length follows the code's width: two characters for an account type such as Q1,
    // against four for a scheme such as QS01.
    EXPECT_EQ(editor.edAccountType->MaxLength(), 2);
}

// A security chosen in its dialog brings its registration number; a
// registration number chosen clears the security code.
TEST_F(ContragentAccountEditorDb, ChoosingASecurityBringsItsNumberAndChoosingANumberClearsTheCode)
{
    // Removes a row left by an earlier run, so the insert below cannot collide with it.
    Exec(QStringLiteral("delete from securities where security_c = 'ZSEC1'"));
    Exec(QStringLiteral("insert into securities (security_c, dc, state_regi, short_name) values ('ZSEC1', 'KVB', "
                        "'1-02-ZZZ', 'Бумага')"));
    const auto accounts = Accounts();
    accounts->Append();
    TfrmDirectoryItemContrAccounts editor;
    editor.SetDataSet(accounts.get());
    TDataSet* securities = editor.edSecurityCode->DictionarySQL();
    editor.edSecurityCode->DictionarySQLOpen();
    // Moves the dictionary to ZSEC1, as a pick in the dialog would, because the handler takes the
    // registration number from the current row.
    ASSERT_TRUE(securities && securities->Locate(QStringLiteral("security_c"), QStringLiteral("ZSEC1"), 0));
    // The handler is called directly with the reason given after a dialog closes, so no window has
    // to be opened and answered.
    editor.edSecurityCode->OnCodeChange(editor.edSecurityCode, ccAfterDialog);
    EXPECT_EQ(accounts->FieldByName(QStringLiteral("state_regi")).AsString(), QStringLiteral("1-02-ZZZ"));
    // Puts a code into the row first, so that the NULL expected below can only come from the
    // handler.
    accounts->FieldByName(QStringLiteral("security_c")).SetAsString(QStringLiteral("ZSEC1"));
    editor.edStateRegi->OnCodeChange(editor.edStateRegi, ccAfterDialog);
    EXPECT_TRUE(accounts->FieldByName(QStringLiteral("security_c")).IsNull());
    // The appended row was never posted; cancelling drops it while the editor is still bound.
    accounts->Cancel();
}

// A party identifier takes its type and scheme from the dictionaries of the
// open document's schema type and version; without a document, from all.
TEST_F(ContragentAccountEditorDb, TheIdentifiersDictionariesAreThoseOfTheOpenDocument)
{
    const auto ids = MakeDataSet({QStringLiteral("contragentid_id"), QStringLiteral("code"), QStringLiteral("code_type"),
                                  QStringLiteral("organization"), QStringLiteral("scheme_name")});
    ids->Append();
    ids->Post();
    {
        // The document counts as open while this object lives. The inner block ends that before
        // the second editor is made, and the editor, declared after the document, goes first.
        OpenDocument document(QStringLiteral("PARTAD_RCI"), QStringLiteral("FRCI_08_02"));
        TfrmDirectoryItemContragentId editor;
        editor.SetDataSet(ids.get());
        for (TDBCodeEdit* edit : {editor.edCodeType, editor.edSchemeName}) {
            const QString sql = edit->SQLText();
            // Both values must be in the query together with the view that distinguishes versions;
            // the schema type alone would offer codes of other versions.
            EXPECT_TRUE(sql.contains(QStringLiteral("v_partad_dicts_version")) &&
                        sql.contains(QStringLiteral("'PARTAD_RCI'")) && sql.contains(QStringLiteral("'FRCI_08_02'")))
                << sql.toStdString();
        }
        EXPECT_TRUE(editor.edCodeType->SQLText().contains(QStringLiteral("'IDTP'")));
        EXPECT_TRUE(editor.edSchemeName->SQLText().contains(QStringLiteral("'SCHM'")));
        EXPECT_EQ(editor.edSchemeName->MaxLength(), 4);
    }
    // No document is open any more, so the same row now gets the joined view, which shows that the
    // choice is not kept from the earlier editor.
    TfrmDirectoryItemContragentId editor;
    editor.SetDataSet(ids.get());
    EXPECT_TRUE(editor.edCodeType->SQLText().contains(QStringLiteral("v_partad_dicts_union")))
        << editor.edCodeType->SQLText().toStdString();
}

} // namespace
