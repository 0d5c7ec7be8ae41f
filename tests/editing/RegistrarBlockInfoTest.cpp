// The bases list and the encumbrance block of a registrar's transit document.
#include "editing/frames/BasedInfo.h"
#include "editing/frames/BlockInfo.h"

#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "core/locks/CounterList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/controls/DBControls.h"
#include "editing/ports/OpenDocParam.h"

#include "RegistrarTransitSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from the same three dictionary kinds, two for version FRD_11_01 and one for
// FRD_12_01, and from one new transit document to which the accounts and bases are tied.
class RegistrarBlockInfoTest : public TransitDocumentTest
{
protected:
    void SetUp() override
    {
        TransitDocumentTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before any statement is executed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The name column test hands its frame nothing but a data set and still expects version
        // FRD_11_01, so these parameters must be set before a frame is used.
        GetOpenDocParam().SetPBNS(QStringLiteral("SchemaType"), QStringLiteral("PARTAD"));
        GetOpenDocParam().SetPBNS(QStringLiteral("Version"), QStringLiteral("FRD_11_01"));
        // The tests compare whole lists of kinds, so BASE rows already in the table would make
        // them fail.
        Exec(QStringLiteral("delete from partad_dicts where partad_dict_id = 'BASE'"));
        AddKind("OTHR", "Иное", "FRD_11_01", 1);
        AddKind("AGRE", "Договор", "FRD_11_01", 2);
        AddKind("LOAN", "Заем", "FRD_12_01", 1);
        m_tranzitId = InsertTransitDoc().tranzitId;
    }

    void TearDown() override
    {
        TransitDocumentTest::TearDown();
    }

    // The code fills both kvb_code and partad_code. The first arg call replaces %1 and %2
    // together, and the next two take the lowest marker left, %3 and then %4, so their order
    // matters. The values land between SQL quotes and must not contain a quote themselves.
    void AddKind(const char* code, const char* name, const char* version, int order)
    {
        Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                            "display_order, in_use, schema_type, version, fixed_name, base_kvb_code) values "
                            "('BASE', '%1', '%1', '%2', %3, 'Y', 'PARTAD', '%4', 'Y', 'N')")
                 .arg(QString::fromLatin1(code), QString::fromUtf8(name))
                 .arg(order)
                 .arg(QString::fromLatin1(version)));
    }

    // The id also forms the account's code, so 990001 gives "ACC990001". The block code separates
    // accounts that belong to the same document.
    void AddAccount(int id, const char* block)
    {
        Exec(QStringLiteral("insert into pg_account (pg_account_id, tranzit_doc_id, block_type_code, person_code, code, "
                            "account_type, code_type, organization, scheme_name) values (%1, %2, '%3', 'ZLG', "
                            "'ACC%1', 'S', 'PRTY', 'Орг', 'SCH')")
                 .arg(id)
                 .arg(m_tranzitId)
                 .arg(QString::fromLatin1(block)));
    }

    // The document's body row with the encumbrance columns.
    std::unique_ptr<TKVBClientDataSet> Body(const char* indicator, const char* kind, const char* narrative = "")
    {
        // The caller owns the data set and frames get only a raw pointer, so the tests declare the
        // body before the frame, which is then destroyed first.
        return MakeDataSet({QStringLiteral("tranzit_doc_id"), QStringLiteral("block_indicator"),
                            QStringLiteral("block_type"), QStringLiteral("block_type_narrative")},
                           {{QString::number(m_tranzitId), QString::fromLatin1(indicator), QString::fromLatin1(kind),
                             QString::fromUtf8(narrative)}});
    }

    int m_tranzitId = 0;
};

TEST_F(RegistrarBlockInfoTest, TheContractKindsAreReadAgainOnlyForAnotherSchemaOrVersion)
{
    TPartadDocType kinds;
    // A new list holds a schema that equals no schema used here, so the first call has to read the
    // dictionary.
    EXPECT_EQ(kinds.SchemaType, QStringLiteral("-1"));
    kinds.InitPartadDocTypeList(QStringLiteral("PARTAD"), QStringLiteral("FRD_11_01"));
    // AGRE comes first although its display_order is 2 and that of OTHR is 1, so the list does not
    // follow display_order.
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("AGRE=Договор"), QStringLiteral("OTHR=Иное")}));

    // The same dictionary in another case is not read again: the lines stay
    // although the dictionary has changed meanwhile.
    Exec(QStringLiteral("delete from partad_dicts where partad_dict_id = 'BASE' and partad_code = 'AGRE'"));
    kinds.InitPartadDocTypeList(QStringLiteral("partad"), QStringLiteral("frd_11_01"));
    // The AGRE row is already deleted, so its name can come only from the lines kept in the list.
    EXPECT_EQ(kinds.NameOf(QStringLiteral("AGRE")), QStringLiteral("Договор"));

    kinds.InitPartadDocTypeList(QStringLiteral("PARTAD"), QStringLiteral("FRD_12_01"));
    EXPECT_EQ(kinds, QStringList{QStringLiteral("LOAN=Заем")});
    EXPECT_EQ(kinds.Version, QStringLiteral("FRD_12_01"));

    // A quoted version is a value, never a part of the statement.
    kinds.InitPartadDocTypeList(QStringLiteral("PARTAD"), QStringLiteral("X' or '1'='1"));
    // Pasted into the statement, the text would add a condition that is true for every row and
    // return kinds. As a value it matches no version, and the list is emptied rather than left
    // with the LOAN line.
    EXPECT_TRUE(kinds.isEmpty());
}

TEST_F(RegistrarBlockInfoTest, TheNameColumnShowsTheNarrativeBeforeTheDictionarysName)
{
    // The three rows cover the fallbacks in turn: an own narrative wins, a null narrative gives
    // the dictionary name of AGRE, and a null narrative with a code missing from the dictionary
    // gives an empty text.
    Exec(QStringLiteral("insert into pg_based_info (based_info_id, tranzit_doc_id, contract_code, narrative) values "
                        "(990001, %1, 'AGRE', 'Соглашение сторон'), (990002, %1, 'AGRE', null), "
                        "(990003, %1, 'NONE', null)")
             .arg(m_tranzitId));
    TKVBBatchQuery bases(db());
    bases.SetSQLText(QStringLiteral("select * from pg_based_info where based_info_id >= 990001 order by based_info_id"));
    bases.Open();
    TfrmBasedInfo frame;
    frame.SetDataSet(&bases);

    const QStringList expected{QStringLiteral("Соглашение сторон"), QStringLiteral("Договор"), QString()};
    QStringList shown;
    // DisplayText is what the grid would show, not the stored value, which is null in two of the
    // rows. The query's order by keeps the result in step with the expected list.
    for (bases.First(); !bases.Eof(); bases.Next())
        shown << bases.FieldByName(QStringLiteral("narrative")).DisplayText();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(frame.PartadDocType().Version, QStringLiteral("FRD_11_01"));
}

TEST_F(RegistrarBlockInfoTest, KindsWithPledgedAccountsNeedAnAccount)
{
    const struct
    {
        const char* kind;
        bool passes;
    } cases[] = {{"COLT", false}, {"COLI", false}, {"COLO", false}, {"OTHR", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The OTHR case expects the message to be absent, so each case begins a new check instead
        // of building on the reports of the kinds before it.
        OrderSyntaxChecker().BeginChecking();
        auto body = Body("Yes", c.kind);
        TfrmBlockInfo frame;
        frame.OpenBodyOrder(body.get(), false, QStringLiteral("IDPA1"));
        EXPECT_EQ(frame.SyntaxCheck(), c.passes);
        const QString text =
            QStringLiteral("Для выбранного вида обременения обязательно заполнение информации о счетах залогодержателей");
        // The message must appear exactly when the check fails, so a failure for some other reason
        // is caught too.
        EXPECT_EQ(Reported().join(QLatin1Char('|')).contains(text), !c.passes) << Reported().join(QLatin1Char('|')).toStdString();
    }

    // An account satisfies the kind.
    OrderSyntaxChecker().BeginChecking();
    // The account carries the same block code that OpenBodyOrder receives below and is inserted
    // before the frame opens.
    AddAccount(990001, "IDPA1");
    auto body = Body("Yes", "COLT");
    TfrmBlockInfo frame;
    frame.OpenBodyOrder(body.get(), false, QStringLiteral("IDPA1"));
    EXPECT_TRUE(frame.SyntaxCheck()) << Reported().join(QLatin1Char('|')).toStdString();
}

// The third argument of OpenBodyOrder becomes the block_type_code of new accounts. With an empty
// one AddRecordWithKeys throws and leaves no half-made row behind.
TEST_F(RegistrarBlockInfoTest, ANewAccountNeedsTheBlocksTypeCode)
{
    auto body = Body("Yes", "COLT");
    TfrmBlockInfo frame;
    frame.OpenBodyOrder(body.get(), false, QString());
    try {
        frame.frmBlockInfoAccount->AddRecordWithKeys();
        FAIL() << "an account without a block type was added";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не заполнен тип блока счета!"));
    }
    EXPECT_TRUE(frame.qBlockInfoAccount().IsEmpty());

    TfrmBlockInfo typed;
    typed.OpenBodyOrder(body.get(), false, QStringLiteral("IDPA1"));
    typed.frmBlockInfoAccount->AddRecordWithKeys();
    // The pending insert is settled first, so the keys are read from a row that was really kept.
    typed.qBlockInfoAccount().CheckBrowseMode();
    EXPECT_EQ(typed.qBlockInfoAccount().FieldByName(QStringLiteral("block_type_code")).AsString(),
              QStringLiteral("IDPA1"));
    EXPECT_EQ(typed.qBlockInfoAccount().FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger(), m_tranzitId);
    EXPECT_TRUE(typed.IsModified());
}

TEST_F(RegistrarBlockInfoTest, ClearingTheIndicatorWhileEditingDeletesTheAccounts)
{
    AddAccount(990001, "IDPA1");
    AddAccount(990002, "IDPA1");
    AddAccount(990003, "IDAS1"); // another block's
    // The service records messages instead of showing them. It is declared before the scoped
    // installer that refers to it and therefore outlives it.
    RecordingMessageService messages;
    ScopedMessageService installed{messages};

    auto body = Body("Yes", "COLT", "Залог");
    TfrmBlockInfo frame;
    frame.OpenBodyOrder(body.get(), false, QStringLiteral("IDPA1"));
    EXPECT_TRUE(frame.pnlBlockInfo->isEnabled());
    ASSERT_EQ(frame.qBlockInfoAccount().RecordCount(), 2);

    // Not being edited: the panels follow, the data stays.
    frame.cbBlockIndicator->setCheckState(Qt::Unchecked);
    // In Qt setCheckState does not emit clicked, so the handler is called by hand.
    frame.cbBlockIndicatorClick();
    EXPECT_FALSE(frame.pnlBlockInfo->isEnabled());
    EXPECT_FALSE(frame.pnlAccountInfo->isEnabled());
    EXPECT_EQ(frame.qBlockInfoAccount().RecordCount(), 2);
    EXPECT_EQ(body->FieldByName(QStringLiteral("block_type")).AsString(), QStringLiteral("COLT"));
    EXPECT_TRUE(messages.Texts().isEmpty());

    // The user clears the box of a row being edited.
    body->Edit();
    // Edit has brought the box back to the body's "Yes" after the manual change above. The click
    // below toggles, so starting from an unchecked box it would set the indicator instead of
    // clearing it.
    ASSERT_EQ(frame.cbBlockIndicator->checkState(), Qt::Checked);
    frame.cbBlockIndicator->click();
    EXPECT_EQ(body->FieldByName(QStringLiteral("block_indicator")).AsString(), QStringLiteral("No"));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Информация о счетах залогодержателей будет удалена!")});
    EXPECT_TRUE(body->FieldByName(QStringLiteral("block_type")).IsNull());
    EXPECT_TRUE(body->FieldByName(QStringLiteral("block_type_narrative")).IsNull());
    EXPECT_TRUE(frame.qBlockInfoAccount().IsEmpty());
    EXPECT_TRUE(frame.IsModified());

    // Saved: the block's accounts are gone, the other block's stay.
    frame.UpdateEdit();
    // A remaining IDPA1 account would add its code to the joined text, and if the other block's
    // account were lost too, string_agg would return null. The single value therefore proves both
    // halves.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(block_type_code, ',') from pg_account where tranzit_doc_id = %1")
                        .arg(m_tranzitId))
                  .toString(),
              QStringLiteral("IDAS1"));
}

// "No" is a decision: it disables the panel and lets an empty kind pass. An empty indicator is no
// decision, so the same empty kind then fails the check.
TEST_F(RegistrarBlockInfoTest, AnUnsetIndicatorLeavesTheKindFree)
{
    auto body = Body("No", "");
    TfrmBlockInfo frame;
    frame.OpenBodyOrder(body.get(), false, QStringLiteral("IDPA1"));
    EXPECT_FALSE(frame.pnlBlockInfo->isEnabled());
    EXPECT_TRUE(frame.SyntaxCheck()) << Reported().join(QLatin1Char('|')).toStdString();

    OrderSyntaxChecker().BeginChecking();
    auto blank = Body("", "");
    TfrmBlockInfo required;
    required.OpenBodyOrder(blank.get(), false, QStringLiteral("IDPA1"));
    EXPECT_FALSE(required.SyntaxCheck());
}

} // namespace
