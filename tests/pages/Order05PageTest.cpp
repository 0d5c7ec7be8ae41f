// The questionnaire order pages of legal entities and individuals (05, 06) on
// a copy of the chain's database: the choices a workstation without the
// depository's parameter offers and the one a new order starts on, the
// coding rules of the last versions, the questionnaire editor's findings
// summed up in one line while another page's error stays, the code's
// characters refused before saving, and look-alike Cyrillic letters saved
// as Latin ones.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "pages/orders-accounts/Order05Page.h"
#include "pages/orders-accounts/Order05Pages.h"

#include "OrderPageTestSupport.h"

#include <QPushButton>

#include <memory>

namespace {

// Keeps the part before the first " @", so "Ошибка другой страницы @0" becomes "Ошибка другой
// страницы". A text without that mark comes back whole; order and duplicates are kept.
QStringList Texts_Order05PageTest(const QStringList& reported)
{
    QStringList texts;
    for (const QString& text : reported)
        texts << text.section(QStringLiteral(" @"), 0, 0);
    return texts;
}

// Serves both as the Initiator parameter in Open and as the client's code in the cases below, so
// the rule against using the initiator's own code meets two equal values.
const QString kInitiator_Order05PageTest = QStringLiteral("MC0001200000");

class Order05PageTest : public OrderPageTest
{
protected:
    // A skip or fatal failure in the base SetUp returns only from the base, so it is checked again
    // here before the database is used.
    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        docId = AddEditOrder(390, QStringLiteral("05"));
        // Only doc_id is given, so the choice and the client's code start as the table's defaults
        // and the tests set them themselves.
        Exec(QStringLiteral("insert into order05 (doc_id) values (%1)").arg(docId));
    }

    // Fills the parameters first, then opens the body and enters the page, because the page reads
    // its settings from the store it is pointed at. The page keeps the address of the fixture's
    // params, so it must not outlive the test that holds it.
    std::unique_ptr<TfrmOrder05Page> Open(const QString& id)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
        params.SetPBNS(QStringLiteral("Initiator"), kInitiator_Order05PageTest);
        auto page = std::make_unique<TfrmOrder05Page>(Order05Description(id));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // Writes the choice and the code straight into the record, past the controls, and so calls
    // rgChangeChange by hand to let the page react to the new choice. The values stay unsaved
    // until UpdateEdit; CancelEdit drops them.
    void Set(TfrmOrder05Page& page, const QString& choice, const QString& code)
    {
        page.tblOrder().Edit();
        page.tblOrder().FieldByName(QStringLiteral("CHANGE")).SetAsString(choice);
        page.tblOrder().FieldByName(QStringLiteral("PERSON_C")).SetAsString(code);
        page.rgChangeChange();
    }

    // The page's own rules, the questionnaire check left out.
    QStringList CodeRules()
    {
        QStringList found;
        // The questionnaire's summary line occurs with and without a full stop, and both forms are
        // dropped. What remains keeps its order, so the comparison with a case's errors also
        // checks the order of the findings.
        for (const QString& text : Texts_Order05PageTest(Reported()))
            if (text != QStringLiteral("В анкете есть ошибки") && text != QStringLiteral("В анкете есть ошибки."))
                found << text;
        return found;
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    // Takes messages by reference, so it has to be declared after it: members are destroyed in
    // reverse order and the scope ends while the service still exists.
    ScopedMessageService messageScope{messages};
};

TEST_F(Order05PageTest, WithoutTheDepositorysParameterANewOrderOffersThreeChoicesAndStartsOnANewClient)
{
    for (const QString& id : {QStringLiteral("05_2"), QStringLiteral("05_6")}) {
        SCOPED_TRACE(id.toStdString());
        // Clears the stored choice before each version, so the "5" expected below comes from the
        // page's default and not from the row.
        Exec(QStringLiteral("update order05 set change = null where doc_id = %1").arg(docId));
        auto page = Open(id);
        QStringList texts;
        for (QAbstractButton* button : page->rgChange->findChildren<QAbstractButton*>())
            texts << button->text();
        // 05_2 gives three choices; 05_6 gives the same three followed by two for the clients of
        // clearing participants. The lists are compared whole, so the order of the buttons counts
        // too.
        const QStringList expected = id == QLatin1String("05_2")
            ? QStringList{QStringLiteral("Изменение анкеты инициатора"), QStringLiteral("Новая анкета клиента"),
                          QStringLiteral("Изменение анкеты клиента")}
            : QStringList{QStringLiteral("Изменение анкеты инициатора"), QStringLiteral("Новая анкета клиента"),
                          QStringLiteral("Изменение анкеты клиента"),
                          QStringLiteral("Регистрация анкеты клиента участника клиринга"),
                          QStringLiteral("Изменение анкеты клиента участника клиринга")};
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(page->rgChange->Value(), QStringLiteral("5"));
        EXPECT_EQ(page->edPersonCode->CaptionDialog, QStringLiteral("Клиенты и инвесторы"));
    }
}

TEST_F(Order05PageTest, TheLastVersionsRefuseCodesThatBreakTheCodingRules)
{
    struct Case
    {
        const char* id;
        const char* choice;
        QString code;
        QStringList errors;
    };
    const QString own = QStringLiteral("Не допускается совпадение кода анкеты клиента с кодом собственной анкеты инициатора");
    const QString coding = QStringLiteral("Код клиента участника клиринга не соответствует правилу кодирования анкет");
    // The carriage return is part of the finding's text and must match character for character.
    const QString notClearing = QStringLiteral("Указанная анкета не является анкетой клиента участника клиринга. \r"
                                               "Внесите необходимую информацию в справочник «Клиенты и инвесторы»");
    // The rows work in pairs that differ in one thing. The initiator's own code is refused for
    // choice "5" but not for "0". For XX0001300077 with choice "7", 05_6 reports both the clearing
    // and the coding finding, 05_5 only the clearing one.
    const Case cases[] = {
        {"05_6", "5", kInitiator_Order05PageTest, {own}},
        {"05_6", "3", QStringLiteral("MC0001200001"), {}},
        {"05_6", "0", kInitiator_Order05PageTest, {}},
        {"05_5", "5", kInitiator_Order05PageTest, {}}, // the own-initiator rule is the last version's
        {"05_6", "7", QStringLiteral("XX0001300077"), {notClearing, coding}},
        {"05_5", "7", QStringLiteral("XX0001300077"), {notClearing}},
        {"06_5", "6", QStringLiteral("XX0001300077"), {notClearing, coding}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " choice " << c.choice << " code " << c.code.toStdString());
        // An order of the 06 family needs description 391 and a row in order06. Nothing turns the
        // document back to 390, so a 06 case has to stay after the 05 cases. The conflict clause
        // lets several 06 cases share the one document.
        if (QString::fromLatin1(c.id).startsWith(QLatin1String("06"))) {
            Exec(QStringLiteral("update orders set order_desc_id = 391 where doc_id = %1;"
                                "insert into order06 (doc_id) values (%1) on conflict do nothing")
                     .arg(docId));
        }
        auto page = Open(QString::fromLatin1(c.id));
        Set(*page, QString::fromLatin1(c.choice), c.code);
        // The checker is shared by all cases, so a new check is begun before each one; findings
        // left from the previous case would break the exact comparison below.
        OrderSyntaxChecker().BeginChecking();
        page->SyntaxCheck(docId);
        EXPECT_EQ(CodeRules(), c.errors);
        // Drops the choice and code put in by Set, so the next case opens the row as it was
        // stored.
        page->CancelEdit();
    }
}

TEST_F(Order05PageTest, TheQuestionnairesFindingsBecomeOneLineWhileAnotherPagesErrorStays)
{
    auto page = Open(QStringLiteral("05_6"));
    Set(*page, QStringLiteral("5"), QStringLiteral("MC0001200001"));
    OrderSyntaxChecker().BeginChecking();
    // Planted after BeginChecking and before the page's own check, under page 0, while the page
    // under test has PageIndex 1. The page may sum up its questionnaire's findings but must leave
    // this one alone.
    OrderSyntaxChecker().AddErrorInList(etError, QStringLiteral("Ошибка другой страницы"), 0, nullptr);
    page->SyntaxCheck(docId);
    const QStringList reported = Reported();
    ASSERT_FALSE(reported.isEmpty());
    // The number after "@" tells the page: 0 for the planted error, 1 for the page's own line.
    EXPECT_EQ(reported.front(), QStringLiteral("Ошибка другой страницы @0"));
    // An empty questionnaire has findings of its own: they are one line, on the button.
    EXPECT_EQ(reported.count(QStringLiteral("В анкете есть ошибки @1")), 1) << reported.join(QLatin1Char('\n')).toStdString();
    // The loop alone would pass if the line were absent; the count above is what proves that it is
    // there.
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
        if (info.Description == QStringLiteral("В анкете есть ошибки")) {
            // The cast is unchecked and relies on the page reporting this line as a
            // TDefaultErrorInfo; only the text has been compared before it.
            const auto& controls = static_cast<const TDefaultErrorInfo&>(info).ResponsibleControls();
            ASSERT_EQ(controls.size(), 1);
            EXPECT_EQ(controls.front().data(), page->BitBtnAnketa);
        }
    EXPECT_EQ(OrderSyntaxChecker().CheckResult(), etError);
}

TEST_F(Order05PageTest, ACodeWithASlashIsRefusedBeforeSavingAndCyrillicLookAlikesAreSavedAsLatin)
{
    auto page = Open(QStringLiteral("05_6"));
    Set(*page, QStringLiteral("5"), QStringLiteral("MC00012/0001"));
    QString text;
    // The refusal shows in the result alone: text stays empty and the reason goes to the message
    // service, where the next lines look for it.
    EXPECT_FALSE(page->ValidCheck(text));
    EXPECT_TRUE(text.isEmpty());
    ASSERT_FALSE(messages.Texts().isEmpty());
    EXPECT_TRUE(messages.Texts().back().startsWith(QStringLiteral("Значения поля \"Код анкеты\"")));

    // A Cyrillic "М" and "С" typed: saved as the Latin letters.
    Set(*page, QStringLiteral("5"), QStringLiteral("МС0001200001"));
    page->UpdateEdit();
    // Read back from the database, since the page's own field could still hold what was typed. The
    // expected literal is in Latin letters, though it looks the same as the one passed to Set.
    EXPECT_EQ(Scalar(QStringLiteral("select person_c::text from order05 where doc_id = %1").arg(docId)).toString(),
              QStringLiteral("MC0001200001"));
}

TEST(Order05PagesTest, EveryVersionIsRegisteredWithItsTableAndLookup)
{
    for (const QString& id : Order05PageIds()) {
        const TPageDescription description = Order05Description(id);
        EXPECT_EQ(description.table, id.startsWith(QLatin1String("05")) ? QStringLiteral("order05")
                                                                        : QStringLiteral("order06"))
            << id.toStdString();
        // Each version needs this field's description; the lookup checks below dereference it
        // without a test of their own.
        ASSERT_NE(description.Field(QStringLiteral("edPersonCode")), nullptr);
    }
    // The count has to be raised together with the list whenever a version is registered.
    EXPECT_EQ(Order05PageIds().size(), 11);
    // The lookup's source changes between neighbouring versions: 05_5 reads q_clients, 05_4 still
    // reads q_CTOSD_contr.
    EXPECT_TRUE(QString::fromLatin1(Order05Description(QStringLiteral("05_5")).Field(QStringLiteral("edPersonCode"))->sql)
                    .contains(QLatin1String("q_clients")));
    EXPECT_TRUE(QString::fromLatin1(Order05Description(QStringLiteral("05_4")).Field(QStringLiteral("edPersonCode"))->sql)
                    .contains(QLatin1String("q_CTOSD_contr")));
}

} // namespace
