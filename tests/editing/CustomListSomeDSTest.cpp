// The list of master rows edited together with their detail rows.
#include "editing/frames/CustomListSomeDS.h"

#include "core/data/DataSetContainer.h"
#include "core/data/IndexList.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/forms/DirectoryItemBaseSomeDS.h"

#include "RegistrarTransitSupport.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

#include <gtest/gtest.h>

namespace {

TEST(CustomListSomeDSTextsTest, TheLimitTextsFillTheirPlaceholdersOrTheDefault)
{
    // An empty template stands for the default text. The suffix follows the Russian numeral: 1 and
    // 21 take none, 2 and 3 take "а", 5 takes "ов". A maximum text fills %MaxEntries and
    // %CurEntries but leaves %MinEntries as it is written.
    const struct
    {
        bool minimum;
        const char* templateText;
        int limit;
        int count;
        const char* expected;
    } cases[] = {
        {true, "", 3, 0, "Необходимо указать как минимум 3 элемента списка"},
        {true, "", 1, 0, "Необходимо указать как минимум 1 элемент списка"},
        {false, "", 5, 6, "Допускается указать максимум 5 элементов списка"},
        {true, "Нужно %MinEntries элемент%NumeralSuffix, указано %CurEntries", 2, 1, "Нужно 2 элемента, указано 1"},
        {false, "Не более %MaxEntries строк%NumeralSuffix (%CurEntries); %MinEntries", 21, 30,
         "Не более 21 строк (30); %MinEntries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const QString templateText = QString::fromUtf8(c.templateText);
        EXPECT_EQ(c.minimum ? MinEntriesViolatedText(templateText, c.limit, c.count)
                            : MaxEntriesViolatedText(templateText, c.limit, c.count),
                  QString::fromUtf8(c.expected));
    }
}

// An editor of a message body with its phones: the text is required.
class TMessageEditor : public TfrmDirectoryItemBaseSomeDS
{
public:
    explicit TMessageEditor(QWidget* parent = nullptr) : TfrmDirectoryItemBaseSomeDS(parent)
    {
        // The panel pnBody is the parent and deletes the edit; edText is only a pointer for
        // access.
        edText = new TkvbDBEdit(pnBody);
        edText->SetDataSource(nullptr, QStringLiteral("message_text"));
        auto* label = new QLabel(QStringLiteral("Текст сообщения"), pnBody);
        label->setBuddy(edText);
        Body()->addWidget(label);
        Body()->addWidget(edText);
        Prepare();
    }

    void SetChecks(TDataSet* DataSet) override
    {
        // The inherited checks are declared first and the required text is added to them. The
        // list's own SyntaxCheck reports this requirement too, for rows whose editor was never
        // opened.
        TfrmDirectoryItemBaseSomeDS::SetChecks(DataSet);
        AddRequiredCheck(QStringLiteral("message_text"), QStringLiteral("Текст сообщения"));
    }

    // What the user did that the rows alone do not show.
    void MarkChanged() { FModified = true; }

    TkvbDBEdit* edText = nullptr;
};

// Two documents, each with one body row: the first has a text and two phones, the second an empty
// text and one phone. The empty text matters, since it is an error in any check of the list until
// a test fills it in.
class CustomListSomeDSTest : public RegistrarTransitTest
{
protected:
    void SetUp() override
    {
        RegistrarTransitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        first = NewTransitDoc();
        second = NewTransitDoc();
        Exec(QStringLiteral("update pg_free_format_message set message_text = 'Первое' where tranzit_doc_id = %1")
                 .arg(first));
        // Incremented before use, so the phones get 990001 to 990003, in the order in which
        // Shown() lists them.
        int id = 990000;
        for (const auto& [doc, phone] : {std::pair{first, "101"}, std::pair{first, "102"}, std::pair{second, "201"}})
            Exec(QStringLiteral("insert into pg_ffm_phone (ffm_phone_id, tranzit_doc_id, phone_num, phone_type) "
                                "values (%1, %2, '%3', 'PHON')")
                     .arg(++id)
                     .arg(doc)
                     .arg(QString::fromLatin1(phone)));
        master = Rows(QStringLiteral("pg_free_format_message"), QStringLiteral("tranzit_doc_id"), {first, second});
        detail = Rows(QStringLiteral("pg_ffm_phone"), QStringLiteral("ffm_phone_id"), {first, second});
        // Both sides are linked by tranzit_doc_id, which is how a body finds its phones.
        container.Initialize(master.get(), detail.get(), QStringLiteral("tranzit_doc_id"),
                             QStringLiteral("tranzit_doc_id"));
        list.SetEditDialogClass(DirectoryItemClassOf<TMessageEditor>());
        list.SetIDFieldName(QStringLiteral("tranzit_doc_id"));
        list.SetIndexList(&keys);
        list.SetDataSet(&container);
    }

    // The master's texts and all phones as "document:number", in the order of their keys.
    QString Shown()
    {
        // Keyed by the phone's id, so the text does not depend on the order in which the detail
        // set holds its rows.
        std::map<int, QString> phones;
        // Moves the detail's current row to the end, and sees only the rows a filter lets through.
        for (detail->First(); !detail->Eof(); detail->Next())
            phones[detail->FieldByName(QStringLiteral("ffm_phone_id")).AsInteger()] =
                QStringLiteral("%1:%2")
                    .arg(detail->FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger())
                    .arg(detail->FieldByName(QStringLiteral("phone_num")).AsString());
        QStringList shown;
        for (const auto& [key, phone] : phones)
            shown << phone;
        // The empty text of the second body still takes its place, which is why the expected
        // strings have a comma before the bar.
        return Column(*master, QStringLiteral("message_text")).join(QLatin1Char(',')) + QStringLiteral(" | ")
               + shown.join(QLatin1Char(','));
    }

    // In the editor: the body's text changed, the first phone renumbered, a phone added.
    static void ChangeBoth(TMessageEditor& editor, int& phonesSeen)
    {
        TDataSetContainer& c = *editor.DataSetContainer();
        // Counted before anything is added, so the test can tell whether the detail is limited to
        // the edited body.
        phonesSeen = c.qDetail()->RecordCount();
        c.qMaster()->Edit();
        c.qMaster()->FieldByName(QStringLiteral("message_text")).SetAsString(QStringLiteral("Изменено"));
        c.qMaster()->Post();
        c.qDetail()->First();
        c.qDetail()->Edit();
        c.qDetail()->FieldByName(QStringLiteral("phone_num")).SetAsString(QStringLiteral("999"));
        c.qDetail()->Post();
        c.qDetail()->Append();
        // Higher than the ids from SetUp, so the new phone comes last in Shown(). The link to the
        // body has to be set by hand as well.
        c.qDetail()->FieldByName(QStringLiteral("ffm_phone_id")).SetAsInteger(990100);
        c.qDetail()->FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(
            c.qMaster()->FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger());
        c.qDetail()->FieldByName(QStringLiteral("phone_num")).SetAsString(QStringLiteral("103"));
        c.qDetail()->Post();
        // The rows were changed directly and not through the controls, so the editor has to be
        // told; on Cancel it then asks whether to save.
        editor.MarkChanged();
    }

    int first = 0;
    int second = 0;
    // Members are destroyed in reverse order: the list goes first, then the keys and the container
    // it was given, and the two queries behind the container last.
    std::unique_ptr<TKVBBatchQuery> master;
    std::unique_ptr<TKVBBatchQuery> detail;
    TDataSetContainer container;
    TIndexList keys;
    TfrmCustomListSomeDS list;
};

TEST_F(CustomListSomeDSTest, ACancelledEditorLeavesMasterAndDetailAsTheyWereAndOkKeepsItsChanges)
{
    const QString before = Shown();
    ASSERT_EQ(before, QStringLiteral("Первое, | %1:101,%1:102,%2:201").arg(first).arg(second));

    // Cancel runs first, so the OK round starts from rows that must have been fully restored;
    // anything left behind would show up in its result.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        master->First();
        int phonesSeen = 0;
        // The answer is queued before the editor opens, and only for Cancel, as OK does not ask
        // the question.
        if (!ok)
            messages.Answer(IDNO); // "Данные были изменены. Сохранить?"
        // Registered before EditItem, which opens the editor; the last argument says whether it is
        // closed with OK or with Cancel.
        WhenShown<TMessageEditor>([&](TMessageEditor& editor) { ChangeBoth(editor, phonesSeen); }, ok);
        EXPECT_EQ(list.EditItem(), ok);
        EXPECT_EQ(phonesSeen, 2) << "the editor sees the phones of its own body only";
        // The limit to one body's phones must be lifted after the editor closes, or Shown() would
        // miss 201.
        EXPECT_FALSE(container.DetailFiltred());
        EXPECT_EQ(Shown().toStdString(),
                  (ok ? QStringLiteral("Изменено, | %1:999,%1:102,%2:201,%1:103").arg(first).arg(second) : before)
                      .toStdString());
    }
}

TEST_F(CustomListSomeDSTest, DeletingARowTakesItsDetailRowsWithIt)
{
    master->First();
    list.DeleteRecord();
    // What is left is the second body, whose text is empty, so nothing stands before the bar.
    EXPECT_EQ(Shown(), QStringLiteral(" | %1:201").arg(second));
}

TEST_F(CustomListSomeDSTest, TheMaximumDisablesAddAtOnceAndTheCheckReportsARowTooMany)
{
    // The second body gets a text so that the required check is met and only the limit can be
    // reported below.
    master->Last();
    master->Edit();
    master->FieldByName(QStringLiteral("message_text")).SetAsString(QStringLiteral("Второе"));
    master->Post();
    list.SetMaxEntries(3);
    EXPECT_TRUE(list.bt_Add->isEnabled());
    list.SetMaxEntries(2);
    EXPECT_FALSE(list.bt_Add->isEnabled()) << "two rows of two";
    // A count equal to the maximum is allowed; only more than that is an error.
    EXPECT_TRUE(list.SyntaxCheck(&container)) << Reported().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Reported().isEmpty());

    // Added through the data set, because the disabled button no longer lets a third row in. Its
    // text is filled in for the same reason as the second body's.
    master->Append();
    master->FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(NewTransitDoc());
    master->FieldByName(QStringLiteral("message_text")).SetAsString(QStringLiteral("Третье"));
    master->Post();
    EXPECT_FALSE(list.SyntaxCheck(&container));
    EXPECT_EQ(Reported(), QStringList{QStringLiteral("Допускается указать максимум 2 элемента списка @-1")});
    // The check has to visit the rows, so where it leaves the current one is part of what it
    // promises.
    EXPECT_EQ(master->FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger(), first) << "back on the first row";
}

TEST_F(CustomListSomeDSTest, TooFewRowsFailTheCheckWithTheCurrentCountEachTime)
{
    // No document has the key -1, so both sets are open but hold no rows.
    auto noBodies = Rows(QStringLiteral("pg_free_format_message"), QStringLiteral("tranzit_doc_id"), {-1});
    auto noPhones = Rows(QStringLiteral("pg_ffm_phone"), QStringLiteral("ffm_phone_id"), {-1});
    TDataSetContainer empty;
    empty.Initialize(noBodies.get(), noPhones.get(), QStringLiteral("tranzit_doc_id"), QStringLiteral("tranzit_doc_id"));
    TfrmCustomListSomeDS emptyList;
    emptyList.SetEditDialogClass(DirectoryItemClassOf<TMessageEditor>());
    emptyList.SetIDFieldName(QStringLiteral("tranzit_doc_id"));
    emptyList.SetDataSet(&empty);
    emptyList.SetMinEntries(3);
    EXPECT_FALSE(emptyList.SyntaxCheck(&empty));
    EXPECT_EQ(Reported(), QStringList{QStringLiteral("Необходимо указать как минимум 3 элемента списка @-1")});

    // The template keeps its placeholders from one check to the next.
    list.SetMinEntries(3);
    // If the first check stored its filled-in text over the template, the second would say
    // "Указано 2 из 3" again, although a row was deleted in between.
    list.SetMinEtriesConstraintViolatedMsg(QStringLiteral("Указано %CurEntries из %MinEntries"));
    for (const char* expected : {"Указано 2 из 3", "Указано 1 из 3"}) {
        OrderSyntaxChecker().BeginChecking();
        master->First();
        list.SyntaxCheck(&container);
        // Filtered, because the second body's empty text is reported in both rounds as well.
        EXPECT_EQ(Reported().filter(QStringLiteral("Указано")), QStringList{QString::fromUtf8(expected) + " @-1"});
        // Deletes the current row, so the next round counts one row.
        list.DeleteRecord();
    }
}

TEST_F(CustomListSomeDSTest, ARowsErrorsPointAtTheGridRowOfItsKey)
{
    EXPECT_FALSE(list.SyntaxCheck(&container));
    // An ASSERT, since the next line takes item 0 and must not run on an empty list.
    ASSERT_EQ(OrderSyntaxChecker().ListError().Count(), 1) << Reported().join(QLatin1Char('|')).toStdString();
    // A cast to a reference throws on another type, so an error of a different kind fails the test
    // here.
    auto& info = dynamic_cast<TDefaultErrorInfo&>(OrderSyntaxChecker().ListError().GetItem(0));
    EXPECT_EQ(info.Description, QStringLiteral("Обязательное поле \"Текст сообщения\" должно быть заполнено"));
    EXPECT_EQ(info.KeyFields, QStringLiteral("tranzit_doc_id"));
    // The key of the second body, the one without a text, identifies the row whatever its position
    // in the grid.
    EXPECT_EQ(info.KeyValues, QVariantList{second});
    ASSERT_EQ(info.ResponsibleControls().size(), 1);
    // The editor is not open during the list's check, so the error points at the grid and not at
    // the edit of the text.
    EXPECT_EQ(info.ResponsibleControls().first(), static_cast<QWidget*>(list.grid));
}

} // namespace
