// The page of the order naming a section's operator (order 03) on a copy of
// the chain's database: the operator lookup by the receiver and the account
// lookup bound to the initiator, the questionnaire's button and kind open only
// for a new questionnaire, a kind changed on a read-only order or refused by
// the user turned back, and on save a code typed with Cyrillic look-alikes
// stored in Latin and the questionnaire of an order that refers to the
// existing one dropped.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "pages/orders-accounts/Order03Page.h"
#include "pages/orders-accounts/Order03Pages.h"

#include "OrderPageTestSupport.h"

#include <QAbstractButton>
#include <QPushButton>

#include <memory>

namespace {

class Order03PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        docId = AddEditOrder(119, QStringLiteral("03"));
        Exec(QStringLiteral("insert into order03 (doc_id, change) values (%1, '1');"
                            "insert into ankets (doc_id, anket_id, person_c, f_or_p) values (%1, 1, 'MC0001200001', 'I')")
                 .arg(docId));
    }

    std::unique_ptr<TfrmOrder03Page> Open(const QString& receiver, bool readOnly = false)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), receiver);
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("MC0001200000"));
        auto page = std::make_unique<TfrmOrder03Page>(Order03Description(QStringLiteral("03_3")));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    static void Click(TDBRadioGroup* group, int index)
    {
        group->findChildren<QAbstractButton*>().at(index)->click();
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

TEST_F(Order03PageTest, TheLookupsFollowTheReceiverAndTheInitiator)
{
    struct Case
    {
        const char* receiver;
        const char* caption;
    };
    const Case cases[] = {
        {"KVB000000000", "Возможные операторы/Депоненты"},
        {"MC0001200000", "Возможные операторы/Инвесторы и Клиенты"},
    };
    for (const Case& c : cases) {
        auto page = Open(QString::fromLatin1(c.receiver));
        EXPECT_EQ(page->edPersonCode->CaptionDialog, QString::fromUtf8(c.caption)) << c.receiver;
        EXPECT_EQ(page->CESchet->CaptionDialog, QStringLiteral("Счета депонента MC0001200000"));
        TypeIntoEdit(page->CESchet, QStringLiteral("MS0000000011"));
        page->CESchetInEnter();
        EXPECT_EQ(page->CESchetIn->CaptionDialog, QStringLiteral("Разделы депонента MC0001200000, на счете MS0000000011"));
        page->CancelEdit();
    }
}

TEST_F(Order03PageTest, ANewQuestionnaireShowsItsKindAndAKindChangeIsAskedOrTurnedBack)
{
    auto page = Open(QStringLiteral("KVB000000000"));
    // The stored questionnaire is an individual's.
    EXPECT_EQ(page->rbAnketType->Value(), QStringLiteral("I"));
    EXPECT_TRUE(page->BitBtnAnketa->isEnabled());
    EXPECT_EQ(page->GetAnketType(), atPhys);

    messages.Answer(IDNO);
    Click(page->rbAnketType, 0);
    EXPECT_EQ(messages.Texts().back(), QStringLiteral("Изменить тип анкеты?"));
    EXPECT_EQ(page->rbAnketType->Value(), QStringLiteral("I"));
    messages.Answer(IDYES);
    Click(page->rbAnketType, 0);
    EXPECT_EQ(page->rbAnketType->Value(), QStringLiteral("J"));

    // "Существующая": neither the button nor the kind can be used.
    Click(page->RBChange, 1);
    EXPECT_FALSE(page->BitBtnAnketa->isEnabled());
    EXPECT_FALSE(page->rbAnketType->isEnabled());
    page->CancelEdit();
    page.reset();

    auto readOnly = Open(QStringLiteral("KVB000000000"), true);
    const qsizetype asked = messages.Texts().size();
    readOnly->rbAnketType->setEnabled(true);
    Click(readOnly->rbAnketType, 0);
    EXPECT_EQ(readOnly->rbAnketType->Value(), QStringLiteral("I"));
    EXPECT_EQ(messages.Texts().size(), asked);
}

TEST_F(Order03PageTest, SavingStoresTheCodeInLatinAndDropsTheQuestionnaireOfAnExistingOne)
{
    auto page = Open(QStringLiteral("KVB000000000"));
    page->tblOrder().Edit();
    page->tblOrder().FieldByName(QStringLiteral("PERSON_C")).SetAsString(QStringLiteral("МС0001200001"));
    page->tblOrder().FieldByName(QStringLiteral("CHANGE")).SetAsString(QStringLiteral("0"));
    page->UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select person_c::text from order03 where doc_id = %1").arg(docId)).toString(),
              QStringLiteral("MC0001200001"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from ankets where doc_id = %1").arg(docId)).toInt(), 0);
}

} // namespace
