// The section opening order's pages (order 90 and its settlement-service
// variant 90/ECS) on a copy of the chain's database: sections numbered after
// the document's highest, a section code of capital Latin letters and digits
// only, no section refused by the third version, cancel taking back the
// sections and the questionnaires the dialog added; on 90/ECS the section
// type of group "CAAR", the bank accounts' length and repetitions, and
// closing the section deleting the bank accounts after asking.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/AddSection.h"
#include "pages/orders-accounts/InputQueryForm.h"
#include "pages/orders-accounts/Order90ECSPage.h"
#include "pages/orders-accounts/Order90Pages.h"
#include "pages/orders-accounts/OrderRowsFrame.h"

#include "OrderPageTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Once a dialog of the kind is up: the test's action on it; one the action
// left open is closed as cancelled, so that a failing test never waits on it.
template <class Dialog>
void WhenShown_Order90PageTest(std::function<void(Dialog&)> act)
{
    // The timer only queues the action, which then runs inside the event loop of the dialog. So
    // this must be called before the click that opens the dialog: the click does not return until
    // the dialog is closed. That same wait is what lets callers capture their locals by reference.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<Dialog*>(w);
            // Top-level widgets include hidden ones, so a dialog that exists but is not shown is
            // passed over.
            if (!dialog || !dialog->isVisible())
                continue;
            act(*dialog);
            // The qualified call goes past any override of done() in the dialog's class, so the
            // dialog's own checks cannot keep it open.
            if (dialog->isVisible())
                dialog->QDialog::done(QDialog::Rejected);
            // One call serves one dialog; a test that opens a second one has to arrange it again.
            return;
        }
    });
}

class Order90PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        docId = AddEditOrder(392, QStringLiteral("90"));
        Exec(QStringLiteral("insert into order90 (doc_id, depo_acc_c) values (%1, 'MS0000000011')").arg(docId));
    }

    template <class Page = TfrmOrder90Page>
    std::unique_ptr<Page> Open(const QString& id)
    {
        // The page keeps a pointer to these parameters, not a copy. They live in the fixture and
        // so outlast a page held in a test's local variable.
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("MC0001200000"));
        // The id picks the version of the page through its description; the Page type only picks
        // the class that shows it.
        auto page = std::make_unique<Page>(Order90Description(id));
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->DocID = docId;
        // The body is read from the database here, so rows a test inserts by SQL must be in place
        // before Open is called.
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    // Adds a section through the open-section dialog: its code, and a
    // questionnaire named by its code ("Существующая") when one is given.
    void AddSection(TfrmOrder90Page& page, const QString& code, const QString& existingAnket = QString())
    {
        // Arranged before the click on btAdd below, which returns only when the dialog is closed.
        // The rows can therefore be read as soon as AddSection returns.
        WhenShown_Order90PageTest<TAddSectionSimpleForm>([&](TAddSectionSimpleForm& dialog) {
            if (!existingAnket.isEmpty()) {
                // The choice is found by its caption and clicked, not just checked, so that
                // handlers of the click run as they would for a user.
                for (QRadioButton* button : dialog.rgAction->findChildren<QRadioButton*>())
                    if (button->text() == QStringLiteral("Существующая"))
                        button->click();
                dialog.edPersonCod->SetText(existingAnket);
            }
            dialog.ceSection->setText(code);
            dialog.btOk->click();
        });
        page.frmSections->btAdd->click();
    }

    // Leaves the rows at their end. A test that needs a current row afterwards has to call First()
    // itself.
    static QString SectionIds(TDataSet& rows)
    {
        QStringList ids;
        for (rows.First(); !rows.Eof(); rows.Next())
            ids << rows.FieldByName(QStringLiteral("section_id")).AsString();
        return ids.join(QLatin1Char(','));
    }

    QStringList Checked(TfrmOrder90Page& page)
    {
        // Checking has to be begun before the page's check, and the reported texts are read after
        // it. What follows the first " @" in a text is cut off, so tests compare the bare message;
        // a text without " @" stays whole.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        QStringList texts;
        for (const QString& text : Reported())
            texts << text.section(QStringLiteral(" @"), 0, 0);
        return texts;
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    // Declared after the service it refers to: members are built in this order and destroyed in
    // reverse, so the scope never outlives the service.
    ScopedMessageService messageScope{messages};
};

// A section code begins with its type.
const QString kSection_Order90PageTest = QStringLiteral("CA0000000011A0001");

// With 1 and 2 given and 1 deleted, one row is left. Numbering by the row count would give 2 again
// and collide with the section that stayed; the highest number plus one gives 3.
TEST_F(Order90PageTest, SectionsAreNumberedAfterTheHighestTheDocumentGaveEvenAfterADelete)
{
    auto page = Open(QStringLiteral("90_4"));
    AddSection(*page, kSection_Order90PageTest);
    AddSection(*page, QStringLiteral("CA0000000011A0002"));
    EXPECT_EQ(SectionIds(page->qrSections()), QStringLiteral("1,2"));
    page->qrSections().First();
    // The answer is set ahead, because the question is asked during the click on btDel.
    messages.Answer(IDYES);
    page->frmSections->btDel->click();
    EXPECT_EQ(messages.Texts().back(), QStringLiteral("Удалить раздел «CA0000000011A0001»?"));
    AddSection(*page, QStringLiteral("CA0000000011A0003"));
    EXPECT_EQ(SectionIds(page->qrOnlySections()), QStringLiteral("2,3"));
    // Added and deleted rows count as changes until UpdateEdit writes them, after which the page
    // is unmodified and the table can be read.
    EXPECT_TRUE(page->IsModified());
    page->UpdateEdit();
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(section_id || '=' || section_co, ',' order by section_id) "
                                    "from o90_sections where doc_id = %1")
                         .arg(docId))
                  .toString(),
              QStringLiteral("2=CA0000000011A0002,3=CA0000000011A0003"));
    // The old page is destroyed first. Assigning straight away would build the new page, on the
    // same parameters and document, while the old one still existed.
    page.reset();

    // Opened again: the next number follows the stored highest.
    page = Open(QStringLiteral("90_4"));
    // The field holds the next number to give, not the last one given: the stored highest is 3, so
    // it reads 4.
    EXPECT_EQ(page->FSectionID, 4);
}

TEST_F(Order90PageTest, CancelTakesBackTheSectionsAndTheQuestionnairesTheDialogAdded)
{
    // One stored questionnaire with its section, so that cancel has something to keep and not
    // merely an empty state to return to.
    Exec(QStringLiteral("insert into ankets (doc_id, anket_id, person_c, f_or_p) values (%1, 1, 'MC0001200001', 'J');"
                        "insert into o90_sections (doc_id, section_id, section_co, change, anket_id) values "
                        "(%1, 1, 'CA0000000011A0001', '1', 1)")
             .arg(docId));
    auto page = Open(QStringLiteral("90_4"));
    AddSection(*page, QStringLiteral("CA0000000011A0002"), QStringLiteral("MC0001200002"));
    // Naming a questionnaire in the dialog adds a row to the questionnaires as well as to the
    // sections, so both stand at two before the cancel.
    EXPECT_EQ(page->dsAnkets().RecordCount(), 2);
    EXPECT_EQ(page->qrSections().RecordCount(), 2);
    page->CancelEdit();
    EXPECT_EQ(page->dsAnkets().RecordCount(), 1);
    EXPECT_EQ(SectionIds(page->qrSections()), QStringLiteral("1"));
    // The sections are held in two datasets, and both have to go back to the single stored row.
    EXPECT_EQ(SectionIds(page->qrOnlySections()), QStringLiteral("1"));
    EXPECT_FALSE(page->IsModified());
    // The grid shows the section's questionnaire as the user reads it.
    page->qrSections().First();
    // The fields store the codes '1' and 'J'; DisplayText gives the words shown for them.
    EXPECT_EQ(page->qrSections().FieldByName(QStringLiteral("change")).DisplayText(), QStringLiteral("Новая"));
    EXPECT_EQ(page->qrSections().FieldByName(QStringLiteral("f_or_p")).DisplayText(), QStringLiteral("Юр. лицо"));
}

TEST_F(Order90PageTest, SectionCodesHoldCapitalLatinLettersAndDigitsAndTheThirdVersionWantsOne)
{
    const QString chars = QStringLiteral("Поле \"Код раздела\" должно содержать только латинские буквы и цифры");
    const QString none = QStringLiteral("Должен быть указан хотя бы один раздел.");
    struct Case
    {
        const char* id;
        QString code; // empty: no section
        bool charsRefused;
        bool noneRefused;
    };
    // A small letter, a space and a Cyrillic look-alike are each refused in an otherwise good
    // code. Having no section at all is reported by 90_4 and passed in silence by 90_2.
    const Case cases[] = {
        {"90_4", kSection_Order90PageTest, false, false},
        {"90_4", QStringLiteral("CA0000000011a0001"), true, false},
        {"90_4", QStringLiteral("CA0000000011 0001"), true, false},
        {"90_4", QStringLiteral("CA0000000011А0001"), true, false}, // a Cyrillic "А"
        {"90_4", QString(), false, true},
        {"90_2", QString(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.code.toStdString());
        // The cases share one document, so the section of the previous case, which also has number
        // 1, must go first.
        Exec(QStringLiteral("delete from o90_sections where doc_id = %1").arg(docId));
        // Written by SQL and not through the dialog, so that only the page's own check judges the
        // code.
        if (!c.code.isEmpty())
            Exec(QStringLiteral("insert into o90_sections (doc_id, section_id, section_co, change) values "
                                "(%1, 1, '%2', '0')")
                     .arg(docId)
                     .arg(c.code));
        auto page = Open(QString::fromLatin1(c.id));
        const QStringList found = Checked(*page);
        // Looks for the two messages of interest instead of comparing the whole list, so other
        // remarks about this sparsely filled order do not matter.
        EXPECT_EQ(found.contains(chars), c.charsRefused) << found.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(found.contains(none), c.noneRefused) << found.join(QLatin1Char('\n')).toStdString();
        page->CancelEdit();
    }
}

class Order90EcsPageTest : public Order90PageTest
{
protected:
    void SetUp() override
    {
        Order90PageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Turns the order the base fixture made into a 90/ECS one. Type CA is put into group CAAR
        // so that the usual test section is accepted; the database copy may already hold these
        // rows, hence "on conflict do nothing". The action starts at '1', which closing the
        // section later changes to '2'.
        Exec(QStringLiteral("update orders set order_desc_id = 178 where doc_id = %1;"
                            "update order90 set deponent_c = 'MC0001200000', action = '1' where doc_id = %1;"
                            "insert into section_type_groups (code, item_name) values ('CAAR', 'Разделы КВБ') "
                            "on conflict do nothing;"
                            "insert into rmm_sec_type_group (type_group_code, type_code) values ('CAAR', 'CA') "
                            "on conflict do nothing")
                 .arg(docId));
    }

    void AddBankAccounts(const QStringList& numbers)
    {
        for (const QString& number : numbers)
            Exec(QStringLiteral("insert into o90ecs_bank_accounts (doc_id, bank_acc) values (%1, '%2')")
                     .arg(docId)
                     .arg(number));
    }
    // The section number is fixed at 1, so this is meant for one call per document. The change
    // mark '1' gives the closing test something to clear.
    void AddStoredSection(const QString& code)
    {
        Exec(QStringLiteral("insert into o90_sections (doc_id, section_id, section_co, change) values "
                            "(%1, 1, '%2', '1')")
                 .arg(docId)
                 .arg(code));
    }
    // Counts in the table and not in the page's rows, so it shows what UpdateEdit really stored.
    int StoredBankAccounts()
    {
        return Scalar(QStringLiteral("select count(*) from o90ecs_bank_accounts where doc_id = %1").arg(docId)).toInt();
    }
};

const QString kAccount20_Order90PageTest = QStringLiteral("40702810000000000001");

TEST_F(Order90EcsPageTest, SectionTypeAndBankAccountsAreTestedEachRepeatedNumberOnce)
{
    const QString caar = QStringLiteral("Тип раздела \"%1\" не допустим для операции 90/ECS");
    struct Case
    {
        QString section;
        QStringList accounts;
        QStringList expected;
    };
    // The two short numbers differ in length, 19 and 18, so both draw the length message and
    // neither draws the repetition one.
    const QString a19 = kAccount20_Order90PageTest.left(19);
    // The table holds 20 characters at most; the input dialog takes no more.
    const QString a18 = kAccount20_Order90PageTest.left(18);
    // The type is the first two characters of the section code, so TR0000000011A0001 is refused as
    // "TR". Three equal numbers give one message, not two, and an empty list of accounts is itself
    // an error.
    const Case cases[] = {
        {kSection_Order90PageTest, {kAccount20_Order90PageTest}, {}},
        {QStringLiteral("TR0000000011A0001"), {kAccount20_Order90PageTest}, {caar.arg(QStringLiteral("TR"))}},
        {kSection_Order90PageTest,
         {a19, a18},
         {QStringLiteral("Длина номера банковского счёта КВБ \"%1\" должна быть 20 символов").arg(a19),
          QStringLiteral("Длина номера банковского счёта КВБ \"%1\" должна быть 20 символов").arg(a18)}},
        {kSection_Order90PageTest,
         {kAccount20_Order90PageTest, kAccount20_Order90PageTest, kAccount20_Order90PageTest},
         {QStringLiteral("Номер банковского счета \"%1\" повторяется").arg(kAccount20_Order90PageTest)}},
        {kSection_Order90PageTest, {}, {QStringLiteral("Должен быть задан хотя бы один банковский счёт")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section.toStdString() << " " << c.accounts.join(',').toStdString());
        Exec(QStringLiteral("delete from o90_sections where doc_id = %1; delete from o90ecs_bank_accounts "
                            "where doc_id = %1")
                 .arg(docId));
        AddStoredSection(c.section);
        AddBankAccounts(c.accounts);
        auto page = Open<TfrmOrder90ECSPage>(QStringLiteral("90ECS_1"));
        QStringList found = Checked(*page);
        // Only the messages on the section type and the bank accounts are kept; "банковск" matches
        // the word in its different endings. What is left can then be compared exactly, in order
        // and number.
        found.removeIf([](const QString& text) {
            return !text.startsWith(QStringLiteral("Тип раздела")) && !text.contains(QStringLiteral("банковск"));
        });
        EXPECT_EQ(found, c.expected);
        page->CancelEdit();
    }
}

TEST_F(Order90EcsPageTest, ClosingTheSectionAsksThenDeletesTheBankAccountsNoKeepsThem)
{
    // The section and two accounts are stored before the page opens, so the closing has rows to
    // delete.
    AddStoredSection(kSection_Order90PageTest);
    AddBankAccounts({kAccount20_Order90PageTest, QStringLiteral("40702810000000000002")});
    auto page = Open<TfrmOrder90ECSPage>(QStringLiteral("90ECS_1"));
    // One section at most: no second one can be added.
    EXPECT_FALSE(page->frmSections->btAdd->isEnabled());
    EXPECT_TRUE(page->frmBankAccounts->btAdd->isEnabled());

    messages.Answer(IDNO);
    // Setting the index from code does not make Qt emit activated, which stands for a choice by
    // the user, so the signal is emitted by hand.
    page->ActionComboBox->setCurrentIndex(1);
    emit page->ActionComboBox->activated(1);
    EXPECT_EQ(messages.Texts().back(),
              QStringLiteral("Все записи из списка номеров\r\nбанковских счетов будут удалены.\r\nПродолжить?"));
    // After No the order keeps its action '1' along with both accounts, so a refused closing
    // leaves no half-made change.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("action")).AsString(), QStringLiteral("1"));
    EXPECT_EQ(page->qrBankAccounts().RecordCount(), 2);

    messages.Answer(IDYES);
    // The index is set again so that this second try does not depend on where the refusal left the
    // box.
    page->ActionComboBox->setCurrentIndex(1);
    emit page->ActionComboBox->activated(1);
    EXPECT_EQ(page->qrBankAccounts().RecordCount(), 0);
    // Once the section is being closed no new account may be added, or the list just emptied could
    // fill again.
    EXPECT_FALSE(page->frmBankAccounts->btAdd->isEnabled());
    page->qrOnlySections().First();
    // Closing empties the section's change mark, which was stored as '1'.
    EXPECT_TRUE(page->qrOnlySections().FieldByName(QStringLiteral("change")).IsNull());
    page->UpdateEdit();
    EXPECT_EQ(StoredBankAccounts(), 0);
    // Joining a null with || would make the whole result null, so coalesce turns the emptied mark
    // into "-". The expected "2:-" thus shows the new action and the cleared mark at once.
    EXPECT_EQ(Scalar(QStringLiteral("select action || ':' || coalesce(change, '-') from order90 o join o90_sections s "
                                    "using (doc_id) where doc_id = %1")
                         .arg(docId))
                  .toString(),
              QStringLiteral("2:-"));
}

TEST_F(Order90EcsPageTest, ABankAccountIsAskedInTheInputDialogCancelAddsNothing)
{
    AddStoredSection(kSection_Order90PageTest);
    auto page = Open<TfrmOrder90ECSPage>(QStringLiteral("90ECS_1"));
    // Cancel must leave the page unmodified as well as the list empty, so no blank row may be
    // added before the dialog is answered.
    WhenShown_Order90PageTest<TfrmInputQuery>([](TfrmInputQuery& dialog) { dialog.btCancel->click(); });
    page->frmBankAccounts->btAdd->click();
    EXPECT_EQ(page->qrBankAccounts().RecordCount(), 0);
    EXPECT_FALSE(page->IsModified());

    // Set inside the dialog's action and tested after the click, once the dialog has closed.
    bool warned = false;
    WhenShown_Order90PageTest<TfrmInputQuery>([&](TfrmInputQuery& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Банковский счёт"));
        dialog.btOk->click(); // empty: refused
        // Still visible after OK means the empty number was refused and the dialog stayed open for
        // another try.
        warned = dialog.isVisible();
        auto* line = qobject_cast<QLineEdit*>(dialog.Editor);
        // A failing ASSERT returns only from this lambda; WhenShown_Order90PageTest then closes
        // the dialog, so the test goes on instead of hanging.
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->maxLength(), 20);
        line->setText(kAccount20_Order90PageTest);
        dialog.btOk->click();
    });
    page->frmBankAccounts->btAdd->click();
    EXPECT_TRUE(warned);
    EXPECT_EQ(messages.Texts().back(), QStringLiteral("Поле \"Укажите номер счёта\" обязательно для заполнения"));
    // The account is in the page's rows first; the table is checked only after UpdateEdit below.
    ASSERT_EQ(page->qrBankAccounts().RecordCount(), 1);
    page->UpdateEdit();
    EXPECT_EQ(StoredBankAccounts(), 1);
}

// A plain TEST without the fixture: the descriptions are read without a document or an open page.
TEST(Order90PagesTest, EveryVersionReadsTheOrderAndItsSections)
{
    // The ids come from the program's own list, so a version added to that list is tested here
    // without changing the test.
    for (const QString& id : Order90PageIds()) {
        const TPageDescription description = Order90Description(id);
        EXPECT_EQ(description.table, QStringLiteral("order90")) << id.toStdString();
        EXPECT_NE(description.Field(QStringLiteral("frmSections")), nullptr) << id.toStdString();
    }
    EXPECT_NE(Order90Description(QStringLiteral("90ECS_1")).Field(QStringLiteral("frmBankAccounts")), nullptr);
}

} // namespace
