// The bank requisites frames' base: the in-block checks that become required
// ones only while the frame holds something, run after run, and the key
// filters of its edits.
#include "directories/requisites/CustomBankRequisition.h"
#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/RubleRequisitions2.h"
#include "directories/requisites/RubleRequisitions3.h"

#include "core/text/MiscUtil.h"
#include "editing/checks/CheckCollection.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "../editing/CheckResultsSupport.h"
#include "../editing/EditingTestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Three bound edits, all required in the block, the name also required plainly
// by its page (which the block rule must override).
class ThreeFieldBlock : public TframeCustomBankRequisition
{
public:
    // The edits are created as city, name, bic, and the test that types into them relies on that
    // order when it takes them by index. They start with no data set, only a field name, and get
    // their rows from the later SetDataSet call.
    ThreeFieldBlock()
    {
        auto* layout = new QVBoxLayout(this);
        for (const char* field : {"city", "name", "bic"}) {
            auto* edit = new TkvbDBEdit(this);
            edit->SetDataSource(nullptr, QString::fromLatin1(field));
            layout->addWidget(edit);
        }
    }
    // The name gets two checks here, a plain required one and an in-block one. An empty block must
    // silence both, while a partly filled one must report the name once, not twice.
    void SetChecks(TDataSet* DataSet) override
    {
        TframeCustomBankRequisition::SetChecks(DataSet);
        AddCheck(QStringLiteral("name"), QStringLiteral("Наименование"), ctRequired);
        AddCheck(QStringLiteral("city"), QStringLiteral("Город"), ctRequiredInBlock);
        AddCheck(QStringLiteral("name"), QStringLiteral("Наименование"), ctRequiredInBlock);
        AddCheck(QStringLiteral("bic"), QStringLiteral("БИК"), ctRequiredInBlock);
    }
};

// The "@-1" at the end is the page index of the error. It is -1 when the frame is checked on its
// own; a frame checked as page 2 gives "@2" instead.
QString Required(const char* caption)
{
    return QStringLiteral("Обязательное поле \"%1\" должно быть заполнено @-1").arg(QString::fromUtf8(caption));
}

class BankRequisitionBlockTest : public ::testing::Test
{
protected:
    void TearDown() override { OrderSyntaxChecker().FreeErrorListWindow(); }

    // The frame's check run over a row of the values (city, name, bic).
    QStringList RunOver(ThreeFieldBlock& frame, const QStringList& values)
    {
        // The row is put into edit state and never posted, so the checks see the values while they
        // are still being edited.
        rows->Edit();
        const QStringList fields{QStringLiteral("city"), QStringLiteral("name"), QStringLiteral("bic")};
        for (int i = 0; i < fields.size(); ++i) {
            // An empty text becomes NULL through Clear, so the cases tell a missing value from a
            // filled one without storing empty strings.
            if (values[i].isEmpty())
                rows->FieldByName(fields[i]).Clear();
            else
                rows->FieldByName(fields[i]).SetAsString(values[i]);
        }
        // Starts a fresh error list. Without it, the errors of the previous run would still be
        // there when an empty row is expected to report nothing.
        OrderSyntaxChecker().BeginChecking();
        frame.SyntaxCheck();
        return ReportedTexts();
    }

    // One row of three NULLs, so each test starts from an empty block. The fixture owns it, and
    // the frames are locals of the test bodies, so the data set outlives the frame bound to it.
    std::unique_ptr<TKVBClientDataSet> rows = MakeDataSet(
        {QStringLiteral("city"), QStringLiteral("name"), QStringLiteral("bic")}, {{QVariant(), QVariant(), QVariant()}});
};

TEST_F(BankRequisitionBlockTest, TheInBlockFieldsAreRequiredExactlyWhileTheFrameHoldsSomething)
{
    ThreeFieldBlock frame;
    frame.show();
    frame.SetDataSet(rows.get());

    struct Case
    {
        QStringList values;
        QStringList reported;
    };
    // Run one after the other on the same frame: each run follows the row as
    // it is then, not what an earlier run made of the checks.
    const Case cases[] = {
        {{"", "", ""}, {}},
        {{"Москва", "", ""}, {Required("Наименование"), Required("БИК")}},
        {{"Москва", "", ""}, {Required("Наименование"), Required("БИК")}},
        {{"", "", ""}, {}},
        {{"", "", "044525225"}, {Required("Город"), Required("Наименование")}},
        {{"Москва", "Банк", "044525225"}, {}},
    };
    // With only the city filled, the name and the BIC are reported, in the order of the AddCheck
    // calls. Repeating that row must give the same two errors, and the empty row after it none, so
    // the required checks have to be both added and withdrawn between runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(RunOver(frame, c.values), c.reported);
    }
}

TEST_F(BankRequisitionBlockTest, MarkingFollowsTheBlockToo)
{
    ThreeFieldBlock frame;
    frame.show();
    frame.SetDataSet(rows.get());
    // Counts only the plain required checks. An item of another class gives a null pointer in the
    // cast and is skipped.
    const auto requiredCount = [&frame] {
        int count = 0;
        for (int i = 0; i < frame.Checks().Count(); ++i)
            if (auto* item = dynamic_cast<TCustomCheckItem*>(frame.Checks().GetCheck(i));
                item && item->CheckType == ctRequired)
                ++count;
        return count;
    };
    // MarkEdits has not been called yet, so binding the empty row must already have applied the
    // block rule.
    EXPECT_EQ(requiredCount(), 0) << "an empty row: even the page's own required check of the name goes";
    rows->Edit();
    rows->FieldByName(QStringLiteral("city")).SetAsString(QStringLiteral("Москва"));
    // Marked twice on purpose: the count must stay 3, one each for city, name and bic, and not
    // grow with the second call or with the name's own plain check.
    frame.MarkEdits();
    frame.MarkEdits();
    EXPECT_EQ(requiredCount(), 3) << "one required check per in-block field, however often it is marked";
}

TEST_F(BankRequisitionBlockTest, TheErrorsOfAFrameEmbeddedInAPageCarryThatPagesIndex)
{
    ThreeFieldBlock frame;
    frame.show();
    frame.SetDataSet(rows.get());
    rows->Edit();
    rows->FieldByName(QStringLiteral("city")).SetAsString(QStringLiteral("Москва"));

    OrderSyntaxChecker().BeginChecking();
    OrderSyntaxChecker().AddErrorInList(etError, QStringLiteral("своя ошибка страницы"), 0, nullptr);
    // The check fails because name and bic are empty beside a filled city. Only these two errors
    // may carry index 2: the one added before keeps its 0, and the one added afterwards with
    // kNoPage shows -1.
    EXPECT_FALSE(SyntaxCheckOnPage(frame, 2));
    OrderSyntaxChecker().AddErrorInList(etWarning, QStringLiteral("после рамки"), kNoPage, nullptr);
    EXPECT_EQ(ReportedTexts(), (QStringList{QStringLiteral("своя ошибка страницы @0"),
                                            QStringLiteral("Обязательное поле \"Наименование\" должно быть заполнено @2"),
                                            QStringLiteral("Обязательное поле \"БИК\" должно быть заполнено @2"),
                                            QStringLiteral("после рамки @-1")}));
    // Forgetting an index throws when none is left to forget, which shows that SyntaxCheckOnPage
    // has removed the one it set.
    EXPECT_THROW(OrderSyntaxChecker().ForgetErrorIndex(), std::exception) << "the position is given back";
}

// Whether a key typed into the edit reaches its text.
bool Typed(QLineEdit& edit, QChar key)
{
    // Emptied first, so that the final comparison concerns this one key and no earlier text.
    edit.clear();
    // The key code is 0 and the character travels only in the event's text, so a filter has to
    // decide by that text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    // sendEvent delivers at once and passes through the installed event filters, so the text can
    // be read on the next line.
    QCoreApplication::sendEvent(&edit, &press);
    return edit.text() == QString(key);
}

TEST(BankRequisitionKeyFilters, TheAccountAndSwiftEditsSwallowTheCharactersTheyMayNotHold)
{
    QLineEdit account;
    QLineEdit swift;
    InstallNumericKeyFilter(&account);
    InstallSwiftKeyFilter(&swift);
    struct Case
    {
        QChar key;
        bool account;
        bool swift;
    };
    const Case cases[] = {
        {u'7', true, true},  {u' ', true, true},  {DecimalSeparator(), true, true}, {u'A', false, true},
        {u'z', false, true}, {u'?', false, true}, {u'\'', false, true},            {u'Ж', false, false},
        {u'_', false, false}, {u'"', false, false}, {u'#', false, false},
    };
    // Both filters let through the digit, the space and the decimal separator. Latin letters, the
    // question mark and the apostrophe pass only the SWIFT filter, and the Cyrillic letter,
    // underscore, double quote and hash pass neither.
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.key).toStdString());
        EXPECT_EQ(Typed(account, c.key), c.account);
        EXPECT_EQ(Typed(swift, c.key), c.swift);
    }
}

} // namespace

namespace {

TEST_F(BankRequisitionBlockTest, FixingTheChangesWritesEveryTypedTextIntoItsField)
{
    ThreeFieldBlock frame;
    frame.show();
    frame.SetDataSet(rows.get());
    // The children come back in the order they were created, so index 0 is the city, 1 the name
    // and 2 the bic.
    const QList<TkvbDBEdit*> edits = frame.findChildren<TkvbDBEdit*>();
    ASSERT_EQ(edits.size(), 3);
    // Typed, as the user does, without leaving the edits.
    edits[0]->setText(QStringLiteral("Москва"));
    // setText resets the modified flag of a line edit, so it is set by hand to look like typing.
    edits[0]->setModified(true);
    edits[2]->setText(QStringLiteral("044525225"));
    edits[2]->setModified(true);
    frame.FixChanges();
    EXPECT_EQ(rows->FieldByName(QStringLiteral("city")).AsString(), QStringLiteral("Москва"));
    // The name edit was not touched, so its field must stay NULL and not turn into an empty text.
    EXPECT_TRUE(rows->FieldByName(QStringLiteral("name")).IsNull());
    EXPECT_EQ(rows->FieldByName(QStringLiteral("bic")).AsString(), QStringLiteral("044525225"));
}

TEST(BankRequisitionKeyFilters, TheFramesFilterTheKeysOfTheirAccountAndSwiftEdits)
{
    TfrmRubleRequisitions2 ruble2;
    TfrmRubleRequisitions3 ruble3;
    TfrmCurrencyReq2 currency;
    struct Case
    {
        TkvbDBEdit* edit;
        QChar key;
        bool reaches;
    };
    const Case cases[] = {
        {ruble2.edBankCorr, u'A', false},  {ruble2.edPayAccoun, u'A', false}, {ruble2.edPayAccoun, u'4', true},
        {ruble3.edBankCorr, u'A', false},  {ruble3.edPayAccoun, u'A', false}, {ruble2.edPayName, u'A', true},
        {currency.edOwAccN1, u'Ж', false}, {currency.edBankAccC, u'Ж', false}, {currency.edMdBnA2, u'Ж', false},
        {currency.edOwAccN1, u'J', true},  {currency.edOwBBic, u'Ж', true},    {currency.edMdBBic, u'Ж', true},
        {currency.edOwnerINN, u'Ж', true},
    };
    // An edit that refuses a letter is paired with ones that take it: edPayName accepts the "A"
    // that the account edits swallow, and the BIC and INN edits accept the Cyrillic letter that
    // the SWIFT edits swallow. This shows that the filter sits on particular edits and not on the
    // whole frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString() + " " + QString(c.key).toStdString());
        // A read-only edit takes no keys at all, which would make a refused key say nothing about
        // the filter and a permitted one fail.
        c.edit->SetReadOnly(false);
        EXPECT_EQ(Typed(*c.edit, c.key), c.reaches);
    }
}

} // namespace
