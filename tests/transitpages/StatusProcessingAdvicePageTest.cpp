// The status processing advice page ("Pg_StatusProcessingAdvice") on a copy
// of the chain's database: which form of the status is asked for, the
// reasons' texts from the dictionary of the document's version, the body
// written before its reasons, and a stored row holding both forms corrected.
#include "pages/transit/StatusProcessingAdvicePage.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/transit/RegistrarMessagePages.h"
#include "pages/transit/StatusAdviceRules.h"
#include "pages/transit/StatusReason.h"

#include "RegistrarPageTestSupport.h"
#include "PagePicture.h"

#include <gtest/gtest.h>

namespace {

// A filled form closes the other, and the filled one remains required: ACCP alone gives a required
// code and a disabled extended status. With nothing filled both are required, which makes the page
// ask for either. Strings of spaces count as empty, as the second case shows.
TEST(StatusAdviceRulesTest, ExactlyOneFormOfTheStatusIsAskedForAndBothStoredStayOpen)
{
    const struct
    {
        const char* code;
        const char* extended;
        bool codeRequired, extendedRequired, codeDisabled, extendedDisabled;
    } cases[] = {
        {"", "", true, true, false, false},
        {"  ", " ", true, true, false, false},
        {"ACCP", "", true, false, false, true},
        {"", "Принят к исполнению", false, true, true, false},
        // A stored row with both: both open and required, so one can be cleared.
        {"ACCP", "Принят", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "|" + c.extended);
        // Both values are judged in one call, because the checks of each field depend on the
        // other.
        const TStatusPairChecks checks = StatusPairChecks(QString::fromUtf8(c.code), QString::fromUtf8(c.extended));
        EXPECT_EQ(checks.codeRequired, c.codeRequired);
        EXPECT_EQ(checks.extendedRequired, c.extendedRequired);
        EXPECT_EQ(checks.codeDisabled, c.codeDisabled);
        EXPECT_EQ(checks.extendedDisabled, c.extendedDisabled);
    }
}

// The pair of a reason follows the same closing rule as the status, but an empty pair closes
// nothing and asks for nothing in these checks. With both filled neither is closed, so that either
// can still be cleared.
TEST(StatusAdviceRulesTest, AReasonsFilledFieldClosesTheOtherAndNeitherIsAccepted)
{
    const struct
    {
        const char* code;
        const char* extended;
        bool codeDisabled, extendedDisabled;
    } cases[] = {
        {"", "", false, false},
        {"DSEC", "", false, true},
        {"", "Нет бумаг", true, false},
        {"DSEC", "Нет бумаг", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "|" + c.extended);
        const TReasonPairChecks checks = ReasonPairChecks(QString::fromUtf8(c.code), QString::fromUtf8(c.extended));
        EXPECT_EQ(checks.codeDisabled, c.codeDisabled);
        EXPECT_EQ(checks.extendedDisabled, c.extendedDisabled);
    }
}

// Opens the page on a document in the test database. The stored rows have to be inserted before
// Open, since the tests read them from the page right after it.
class StatusProcessingAdvicePageTest : public RegistrarPageTest
{
protected:
    std::unique_ptr<TFrameStatusProcessingAdvice> Open(const TransitDoc& doc)
    {
        return OpenPage<TFrameStatusProcessingAdvice>(StatusProcessingAdviceDescription(), doc);
    }

    // Asks the page's collection of checks and not the control. Whether an edit is really closed
    // on the screen is tested separately with Closed, since a check could be defined without
    // reaching its control.
    static bool Is(TFrameStatusProcessingAdvice& page, const char* field, TCustomCheckType type)
    {
        return page.Checks().CheckIsDefine(QString::fromLatin1(field), type);
    }

    // Inserts a stored reason past the page. The advice row of the same document must exist first,
    // because the reason refers to it. An empty form goes in as NULL through nullif, as a form
    // that was never filled. The last two strings are given to one arg call, so a percent sign in
    // the code cannot be taken for the place of the extended text.
    void AddReason(const TransitDoc& doc, int id, const char* code, const char* extended = "")
    {
        Exec(QStringLiteral("insert into pg_spa_reason (spa_reason_id, tranzit_doc_id, reason_code, xtnded_reason_code) "
                            "values (%1, %2, nullif('%3', ''), nullif('%4', ''))")
                 .arg(id)
                 .arg(doc.tranzitId)
                 .arg(QString::fromLatin1(code), QString::fromUtf8(extended)));
    }
};

TEST_F(StatusProcessingAdvicePageTest, ANewAdviceAsksForOneFormOfTheStatusAndTypingACodeClosesTheOther)
{
    const TransitDoc doc = AddTransitDoc(411);
    auto page = Open(doc);
    ASSERT_EQ(page->TabName, QStringLiteral("Служебное сообщение об обработке документа"));
    // The new row already carries the document's key before anything is typed, so it can be saved
    // under the right document.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger(), doc.tranzitId);
    EXPECT_TRUE(Is(*page, "out_doc_num", ctRequired));
    EXPECT_TRUE(Is(*page, "in_doc_num", ctRequired));
    EXPECT_TRUE(Is(*page, "status_code", ctRequired));
    EXPECT_TRUE(Is(*page, "xtnded_status_code", ctRequired));

    // Typing is followed from the check to the control: the status code stays required, the
    // extended status gets the disabled check, and its edit is closed.
    TypeIntoEdit(page->edStatus, QStringLiteral("ACCP"));
    EXPECT_TRUE(Is(*page, "status_code", ctRequired));
    EXPECT_TRUE(Is(*page, "xtnded_status_code", ctDisabled));
    EXPECT_TRUE(Closed(page->edExtStatus));

    // The closing must be reversible. If clearing the code left the extended status closed, the
    // user could no longer choose the other form.
    TypeIntoEdit(page->edStatus, QString());
    EXPECT_TRUE(Is(*page, "status_code", ctRequired));
    EXPECT_TRUE(Is(*page, "xtnded_status_code", ctRequired));
    EXPECT_FALSE(Closed(page->edExtStatus));
}

TEST_F(StatusProcessingAdvicePageTest, AStoredRowWithBothFormsKeepsBothOpenSoOneCanBeCleared)
{
    const TransitDoc doc = AddTransitDoc(411);
    // The row is written directly, because the page itself closes one form as soon as the other is
    // filled and could not produce both.
    Exec(QStringLiteral("insert into pg_status_processing_advice (tranzit_doc_id, status_code, xtnded_status_code, "
                        "out_doc_num, in_doc_num) values (%1, 'ACCP', 'Принят', '12', '34')")
             .arg(doc.tranzitId));
    auto page = Open(doc);
    EXPECT_FALSE(Closed(page->edStatus));
    EXPECT_FALSE(Closed(page->edExtStatus));
    EXPECT_TRUE(Is(*page, "status_code", ctRequired));
    EXPECT_TRUE(Is(*page, "xtnded_status_code", ctRequired));
    // Both values are still there: marking an edit disabled would have emptied it.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("status_code")).AsString(), QStringLiteral("ACCP"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("xtnded_status_code")).AsString(), QStringLiteral("Принят"));

    // Qt does not send `editingFinished` when the text is set by code, so the signal is sent by
    // hand to let the page take over the cleared value and work out the checks again.
    page->edExtStatus->setText(QString());
    emit page->edExtStatus->editingFinished();
    // One form is left, so the usual rule applies again: the cleared field is disabled and the
    // code is required.
    EXPECT_TRUE(Is(*page, "xtnded_status_code", ctDisabled));
    EXPECT_TRUE(Is(*page, "status_code", ctRequired));
    // The value that was not cleared must come through the recalculation untouched.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("status_code")).AsString(), QStringLiteral("ACCP"));
}

TEST_F(StatusProcessingAdvicePageTest, AReasonShowsTheTextOfTheDocumentsVersionAndAnUnknownCodeNone)
{
    AddDictEntry("RECO", "ZQR1", "Нет ценных бумаг на счете");
    // The fourth argument ties this entry to a version that is not the document's, so ZQR2 exists
    // in the dictionary and still must not supply a text.
    AddDictEntry("RECO", "ZQR2", "Текст другой версии", "FCDR_17_02");
    const TransitDoc doc = AddTransitDoc(411);
    // The advice goes in before the reasons, which refer to it.
    Exec(QStringLiteral("insert into pg_status_processing_advice (tranzit_doc_id, status_code, out_doc_num, in_doc_num) "
                        "values (%1, 'ACCP', '12', '34')")
             .arg(doc.tranzitId));
    AddReason(doc, 990001, "ZQR1");
    AddReason(doc, 990002, "ZQR2");
    AddReason(doc, 990003, "", "Иная причина");
    auto page = Open(doc);
    TKVBBatchQuery& reasons = page->Reasons();
    QStringList shown;
    // Each row is written as code=name/extended, so one comparison covers all three columns and
    // the order of the rows. An empty part stays visible between the marks.
    for (reasons.First(); !reasons.Eof(); reasons.Next())
        shown << reasons.FieldByName(QStringLiteral("reason_code")).AsString() + QLatin1Char('=')
                     + reasons.FieldByName(QStringLiteral("ReasonName")).AsString() + QLatin1Char('/')
                     + reasons.FieldByName(QStringLiteral("xtnded_reason_code")).AsString();
    // ZQR2 keeps its row and its code and only lacks the name: a failed lookup must not drop the
    // reason. The third row has no code at all and shows its own extended text.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("ZQR1=Нет ценных бумаг на счете/"), QStringLiteral("ZQR2=/"),
                                  QStringLiteral("=/Иная причина")}));
    PagePicture(*page, QStringLiteral("status-advice-page.png"));
}

TEST_F(StatusProcessingAdvicePageTest, SavingWritesTheBodyBeforeItsReasons)
{
    AddDictEntry("RECO", "ZQR1", "Нет ценных бумаг на счете");
    const TransitDoc doc = AddTransitDoc(411);
    auto page = Open(doc);
    TypeIntoEdit(page->Control(QStringLiteral("edOutDocNum")), QStringLiteral("OUT-1"));
    TypeIntoEdit(page->Control(QStringLiteral("edInDocNum")), QStringLiteral("IN-1"));
    TypeIntoEdit(page->edStatus, QStringLiteral("ACCP"));
    // The reason is added while the body has not been saved yet, so both rows are new when the
    // page is written.
    page->frmReasons->AddRecordWithKeys();
    TKVBBatchQuery& reasons = page->Reasons();
    reasons.FieldByName(QStringLiteral("reason_code")).SetAsString(QStringLiteral("ZQR1"));
    // Post ends the editing of the reason's row, but the page still counts as modified after it:
    // the writing is left to UpdateEdit.
    reasons.Post();
    EXPECT_TRUE(page->IsModified());

    // The reason refers to the body: written the other way round, the key would refuse it.
    page->UpdateEdit();
    // In SQL, joining with NULL gives NULL, so this one value shows that both the status and the
    // outgoing number were stored.
    EXPECT_EQ(Scalar(QStringLiteral("select status_code || '/' || out_doc_num from pg_status_processing_advice "
                                    "where tranzit_doc_id = %1")
                         .arg(doc.tranzitId))
                  .toString(),
              QStringLiteral("ACCP/OUT-1"));
    // All codes of the document are joined, so a reason written twice would show as ZQR1,ZQR1.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(reason_code, ',') from pg_spa_reason where tranzit_doc_id = %1")
                         .arg(doc.tranzitId))
                  .toString(),
              QStringLiteral("ZQR1"));
    // After saving, the flag must drop for the body and the reasons alike, or the page would go on
    // reporting unsaved changes.
    EXPECT_FALSE(page->IsModified());
}

} // namespace
