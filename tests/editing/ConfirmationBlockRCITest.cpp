// The confirmation block of a registrar statement request.
#include "editing/frames/ConfirmationBlockRCI.h"

#include "core/data/ConnectionCollection.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/locks/CounterList.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/CheckTypes.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/BlockInfo.h"
#include "editing/frames/PersonRegDocsRCI.h"
#include "editing/frames/PgAuthorizationDocRCI.h"
#include "editing/ports/OpenDocParam.h"

#include "CheckResultsSupport.h"
#include "RegistrarTransitSupport.h"

#include <QGroupBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the confirmation block frame against a one-row in-memory body and real rows in the
// database, both tied by m_tranzitId. SetUp inserts the transit document and leaves the body in
// edit state; Open hands the body to a frame; a test then types into the frame's edits and looks
// at its required checks, the reported messages or, after UpdateEdit, the tables. The syntax
// checker is shared by the frames, so BeginChecking has to start a new round before a check whose
// messages are compared.
class ConfirmationBlockRCITest : public TransitDocumentTest
{
protected:
    void SetUp() override
    {
        TransitDocumentTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // tested again here; without this the insert below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_tranzitId = InsertTransitDoc().tranzitId;
        m_body = std::make_unique<TKVBClientDataSet>();
        // The column type follows from the name: tranzit_doc_id is an integer, accept_date and
        // in_reg_date end in "_date" and become dates, and the rest, quantity_bcd and deal_amount
        // included, are strings.
        for (const char* name : {"tranzit_doc_id", "accept_date", "instr_to_deliver_id", "in_doc_num", "in_reg_date",
                                 "transaction_type", "quantity_bcd", "fraction_numerator", "fraction_denominator",
                                 "deal_amount", "deal_currency_code", "block_indicator", "block_type",
                                 "block_type_narrative"}) {
            TFieldDef def;
            def.name = QString::fromLatin1(name);
            def.type = def.name == QLatin1String("tranzit_doc_id")                            ? ftInteger
                       : def.name.endsWith(QLatin1String("_date")) ? ftDate
                                                                                               : ftString;
            def.size = 255;
            m_body->FieldDefs().push_back(def);
        }
        m_body->CreateDataSet();
        m_body->Append();
        m_body->FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(m_tranzitId);
        m_body->FieldByName(QStringLiteral("quantity_bcd")).SetAsString(QStringLiteral("10"));
        m_body->FieldByName(QStringLiteral("block_indicator")).SetAsString(QStringLiteral("No"));
        m_body->Post();
        // Back to edit state after the Post, so that a test or the frame can write to the body's
        // fields without calling Edit first.
        m_body->Edit();
        OrderSyntaxChecker().BeginChecking();
    }

    void TearDown() override
    {
        TransitDocumentTest::TearDown();
    }

    // The frame gets a bare pointer while the fixture keeps ownership of the body. The frames are
    // locals of the test bodies, so they are gone before m_body is destroyed.
    void Open(TfrmConfirmationBlockRCI& frame, bool readOnly = false)
    {
        frame.OpenBodyOrder(m_body.get(), m_tranzitId, readOnly, QStringLiteral("RSPA1"), QStringLiteral("RSJL2"),
                            QStringLiteral("RSAS5"), QStringLiteral("RSIL2"), QStringLiteral("RSAS7"));
    }

    // Writes the basis straight to the table, past any frame, so the tests call it before Open.
    // The key is fixed, which makes it a once-per-test helper.
    void AddBasis()
    {
        Exec(QStringLiteral("insert into pg_based_info (based_info_id, tranzit_doc_id, contract_code, doc_num, doc_date) "
                            "values (990001, %1, 'AGRE', 'Д-1', date '2026-11-30')")
                 .arg(m_tranzitId));
    }

    // Asks the frame's check collection whether a required check is defined for the field at this
    // moment. It shows how the rules follow the edits without running SyntaxCheck or reporting
    // anything.
    static bool Required(TfrmConfirmationBlockRCI& frame, const char* field)
    {
        return frame.Checks().CheckIsDefine(QString::fromLatin1(field), ctRequired);
    }

    int m_tranzitId = 0;
    std::unique_ptr<TKVBClientDataSet> m_body;
};

// The whole list of messages is compared, so the missing basis must be the only complaint about an
// otherwise untouched request. The second half differs just by the inserted row and must pass.
TEST_F(ConfirmationBlockRCITest, ARequestWithoutABasisFailsAloneAndPassesWithOne)
{
    {
        TfrmConfirmationBlockRCI frame;
        Open(frame);
        EXPECT_FALSE(frame.SyntaxCheck());
        // The block reports without a page: the embedding page re-targets it.
        EXPECT_EQ(ReportedTexts(), QStringList{QStringLiteral("Должно быть заполнено хотя бы одно \"Основание\" @-1")});
    }
    OrderSyntaxChecker().BeginChecking();
    AddBasis();
    TfrmConfirmationBlockRCI frame;
    Open(frame);
    EXPECT_TRUE(frame.SyntaxCheck()) << ReportedTexts().join(QLatin1Char('|')).toStdString();
}

// Each of the four edits alone switches on both requirements, and clearing it switches both off.
// This holds for the numbers themselves too: "OUT-7" in edInstrToDeliverId makes in_doc_num
// required, and its own field as well.
TEST_F(ConfirmationBlockRCITest, AnythingOfTheLinkedDocumentRequiresBothNumbers)
{
    const struct
    {
        const char* control;
        const char* text;
    } cases[] = {{"edINRegDate", "01.12.2026"},
                 {"edAcceptDate", "30.11.2026"},
                 {"edInstrToDeliverId", "OUT-7"},
                 {"edINDocNum", "IN-7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // A new frame for each case, so a requirement left on by the previous control cannot pass
        // for the effect of this one.
        TfrmConfirmationBlockRCI frame;
        Open(frame);
        EXPECT_FALSE(Required(frame, "instr_to_deliver_id"));
        EXPECT_FALSE(Required(frame, "in_doc_num"));
        // Found by object name, so renaming the control in the form breaks the test here. The
        // assertion stops the whole test, not just this case, before the null pointer is used.
        auto* edit = frame.findChild<QLineEdit*>(QString::fromLatin1(c.control));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_TRUE(Required(frame, "instr_to_deliver_id"));
        EXPECT_TRUE(Required(frame, "in_doc_num"));
        edit->clear();
        EXPECT_FALSE(Required(frame, "instr_to_deliver_id"));
        EXPECT_FALSE(Required(frame, "in_doc_num"));
    }

    // The requirement reaches the check: only the registration date given.
    AddBasis();
    TfrmConfirmationBlockRCI frame;
    Open(frame);
    frame.edINRegDate->setText(QStringLiteral("01.12.2026"));
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(frame.SyntaxCheck());
    // The messages are joined and searched by field caption, so the wording around the captions
    // and any further message do not matter here.
    const QString reported = ReportedDescriptions().join(QLatin1Char('|'));
    EXPECT_TRUE(reported.contains(QStringLiteral("Исходящий номер документа"))) << reported.toStdString();
    EXPECT_TRUE(reported.contains(QStringLiteral("Входящий номер документа"))) << reported.toStdString();
}

// Either value calls for the other. The quantity is checked next to them as a field that is
// required from the start, whatever the deal fields hold.
TEST_F(ConfirmationBlockRCITest, SumAndCurrencyAreRequiredTogether)
{
    TfrmConfirmationBlockRCI frame;
    Open(frame);
    EXPECT_FALSE(Required(frame, "deal_amount"));
    EXPECT_FALSE(Required(frame, "deal_currency_code"));
    EXPECT_TRUE(Required(frame, "quantity_bcd"));

    frame.edCurrency->SetText(QStringLiteral("RUB"));
    EXPECT_TRUE(Required(frame, "deal_amount"));
    EXPECT_TRUE(Required(frame, "deal_currency_code"));
    frame.edCurrency->SetText(QString());
    EXPECT_FALSE(Required(frame, "deal_amount"));
    EXPECT_FALSE(Required(frame, "deal_currency_code"));

    // The currency was emptied above, so the requirement seen next can come only from the amount.
    frame.edDealAmmount->setText(QStringLiteral("1500.00"));
    EXPECT_TRUE(Required(frame, "deal_currency_code"));
}

// The operation code changes both the group title and the message about missing registration
// documents. The empty code comes last, after RECE, so it also proves that the neutral wording
// returns. Titles are compared with their leading and trailing spaces.
TEST_F(ConfirmationBlockRCITest, TheOperationRelabelsTheCounterparty)
{
    const struct
    {
        const char* code;
        const char* caption;
        const char* message;
    } cases[] = {
        {"DELI", " Контрагент, на счет которого должны быть зачислены ценные бумаги ",
         "Для контрагента, на счет которого должны быть зачислены ценные бумаги, необходимо указать как минимум 1 "
         "регистрационный документ"},
        {"RECE", " Контрагент, со счета которого должны быть списаны ценные бумаги ",
         "Для контрагента, со счета которого должны быть списаны ценные бумаги, необходимо указать как минимум 1 "
         "регистрационный документ"},
        {"", " Контрагент ", "Для контрагента необходимо указать как минимум 1 регистрационный документ"},
    };
    TfrmConfirmationBlockRCI frame;
    Open(frame);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        frame.edOpCode->SetText(QString::fromLatin1(c.code));
        EXPECT_EQ(frame.frmContragent->rgbType->title(), QString::fromUtf8(c.caption));
        EXPECT_EQ(frame.frmContragent->frmPersonRegDocsRCI->MinEtriesConstraintViolatedMsg(),
                  QString::fromUtf8(c.message));
    }

    // The body's operation is shown when the block opens.
    m_body->FieldByName(QStringLiteral("transaction_type")).SetAsString(QStringLiteral("DELI"));
    // A second frame, because the first was opened while transaction_type was still unset. Nothing
    // is typed into edOpCode here, so the title must come from Open alone.
    TfrmConfirmationBlockRCI opened;
    Open(opened);
    EXPECT_EQ(opened.frmContragent->rgbType->title(),
              QStringLiteral(" Контрагент, на счет которого должны быть зачислены ценные бумаги "));
}

// With 1 as the numerator and no denominator, exactly one message is expected, for the
// denominator. The basis is added beforehand because its absence would put a second message in the
// list. With 3 filled in, the fraction 1/3 passes.
TEST_F(ConfirmationBlockRCITest, AFractionNeedsBothParts)
{
    AddBasis();
    TfrmConfirmationBlockRCI frame;
    Open(frame);
    frame.edNumerator->setText(QStringLiteral("1"));
    EXPECT_FALSE(frame.SyntaxCheck());
    EXPECT_EQ(ReportedDescriptions(), QStringList{RequiredFieldMessage(QStringLiteral("Др.часть (знаменатель)"))});

    OrderSyntaxChecker().BeginChecking();
    frame.edDenominator->setText(QStringLiteral("3"));
    EXPECT_TRUE(frame.SyntaxCheck()) << ReportedTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ConfirmationBlockRCITest, TheCountsTakeNoMinus)
{
    TfrmConfirmationBlockRCI frame;
    Open(frame);
    // The casts give the list one element type, as the edits may be of different classes derived
    // from QLineEdit.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(frame.edQuantityBCD), static_cast<QLineEdit*>(frame.edNumerator),
                            static_cast<QLineEdit*>(frame.edDenominator)}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // The quantity opens with the 10 that SetUp put in the body; without clearing, the typed
        // digit would join it.
        edit->clear();
        // Real key presses are needed, since QLineEdit::setText does not go through a validator.
        // The minus is refused and the 5 after it is still taken.
        QTest::keyClicks(edit, QStringLiteral("-5"));
        EXPECT_EQ(edit->text(), QStringLiteral("5"));
    }
}

// The first frame saves the counterparty, and the second opens on what was saved and deletes the
// block. Body fields must be null right after DeleteBlock, while the tables are read only after
// UpdateEdit. Of the two accounts, RSAT1 must be the one left.
TEST_F(ConfirmationBlockRCITest, TheCounterpartyIsSavedAsSuchAndDeleteBlockEmptiesEverything)
{
    AddBasis();
    Exec(QStringLiteral("insert into pg_account (pg_account_id, tranzit_doc_id, block_type_code, person_code, code) "
                        "values (990001, %1, 'RSPA1', 'ZLG', 'ACC1'), (990002, %1, 'RSAT1', 'ZLG', 'ACC2')")
             .arg(m_tranzitId));
    m_body->FieldByName(QStringLiteral("block_indicator")).SetAsString(QStringLiteral("Yes"));
    m_body->FieldByName(QStringLiteral("block_type")).SetAsString(QStringLiteral("COLT"));
    m_body->FieldByName(QStringLiteral("block_type_narrative")).SetAsString(QStringLiteral("Залог"));
    // The same count serves both halves: 1 after the first frame saves, 0 after the second
    // deletes. Without the 1, the final 0 would prove nothing.
    const QString personCount =
        QStringLiteral("select count(*) from pg_person_dtl_info where tranzit_doc_id = %1 and person_type = 'C'")
            .arg(m_tranzitId);
    {
        TfrmConfirmationBlockRCI frame;
        Open(frame);
        EXPECT_FALSE(frame.frmContragent->PersonBlockIsRequired());
        EXPECT_FALSE(frame.frmContragent->pnlAccount->isVisibleTo(frame.frmContragent));
        // Two accounts were inserted for the document, but the block must pick up one: RSPA1 is
        // the code passed by Open, RSAT1 is not among its codes.
        ASSERT_EQ(frame.frmBlockInfo->qBlockInfoAccount().RecordCount(), 1);
        frame.UpdateEdit();
        EXPECT_EQ(Scalar(personCount).toInt(), 1);
    }

    TfrmConfirmationBlockRCI frame;
    Open(frame);
    frame.DeleteBlock();
    for (const char* field : {"block_indicator", "block_type", "block_type_narrative"})
        EXPECT_TRUE(m_body->FieldByName(QString::fromLatin1(field)).IsNull()) << field;
    EXPECT_TRUE(frame.IsModified());
    frame.UpdateEdit();
    EXPECT_EQ(Scalar(personCount).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_based_info where tranzit_doc_id = %1").arg(m_tranzitId))
                  .toInt(),
              0);
    // Only the block's own pledgee accounts go.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(block_type_code, ',') from pg_account where tranzit_doc_id = %1")
                         .arg(m_tranzitId))
                  .toString(),
              QStringLiteral("RSAT1"));
}

} // namespace
