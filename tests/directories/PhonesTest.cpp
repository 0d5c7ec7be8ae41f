// The contact phones list and its item editor.
#include "directories/requisites/Phones.h"

#include "core/data/DataSetModel.h"
#include "editing/controls/FilteredGrid.h"

#include "../editing/GridTestSupport.h"
#include "RequisiteListTestSupport.h"

#include <QLocale>
#include <QStyledItemDelegate>

#include <gtest/gtest.h>

namespace {

// The text names both the rejected code and the field's caption, so comparing it whole also proves
// which field failed. The list's check and the editor's check are both expected to give exactly
// this message.
const QString kNoSuchType = QStringLiteral("Значение \"ZZZZ\" поля \"Тип телефона\" отсутствует в справочнике");

// Works on the phones of person 7 with two known phone types, so a test can set a known code such
// as TMOB beside the unknown ZZZZ.
class PhonesTest : public RequisiteListTest
{
protected:
    void SetUp() override
    {
        RequisiteListTest::SetUp();
        // A skip or a fatal failure in the base set-up ends just that function, so it has to be
        // asked for here before the dictionary is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        AddDictionaryRows("PHNE", {{"TWRK", "Рабочий"}, {"TMOB", "Мобильный"}});
    }

    // Phones of person 7, each row "id, 'type', 'number'".
    std::unique_ptr<TKVBBatchQuery> Phones(const QStringList& values = {})
    {
        // The row text goes into the statement as it stands, so it must bring its own quotes and
        // commas. "990001, 'TMOB', '+7 900 000-00-00'" fills the first three columns, and the
        // fixed 7 and 'PL' fill the last two.
        for (const QString& row : values)
            Exec(QStringLiteral("insert into phones (phone_id, phone_type, phone_num, person_id, person_type) values "
                                "(%1, 7, 'PL')").arg(row));
        return PersonRows(QStringLiteral("phones"), QStringLiteral("phone_id"));
    }

    // The list works on the caller's dataset, not on rows of its own, so the tests declare the
    // rows before the list and the list is destroyed first.
    std::unique_ptr<TfrmPhones> MakeList(TDataSet& rows)
    {
        auto list = std::make_unique<TfrmPhones>();
        // The keys are handed over by address, so a value set later still reaches the list: the
        // adding test sets person_id after this call and finds it in the new row.
        list->SetIndexList(&keys);
        list->SetDataSet(&rows);
        return list;
    }

    // The type as the list's grid shows it on the row.
    static QString ShownType(TfrmPhones& list, int row)
    {
        // The model's cell holds the code and the column's delegate turns it into the name, so the
        // cell alone would give TMOB and not the name. Without a styled delegate on the column the
        // cell's own text is what is shown.
        const TDataSetModel& model = *list.grid->DataSetModel();
        const int column = model.ColumnOfField(QStringLiteral("phone_type"));
        const QModelIndex index = model.index(row, column);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(list.grid->itemDelegateForColumn(column));
        return delegate ? delegate->displayText(index.data(), QLocale()) : index.data().toString();
    }
};

// Row 0 has a known type and row 1 an unknown one. The unknown code shows as an empty text, and
// the check reports it once, for its own row.
TEST_F(PhonesTest, ATypeMissingFromTheDictionaryShowsNoNameAndFailsTheRowsCheck)
{
    auto rows = Phones({QStringLiteral("990001, 'TMOB', '+7 900 000-00-00'"),
                        QStringLiteral("990002, 'ZZZZ', '+7 901 000-00-00'")});
    auto list = MakeList(*rows);

    EXPECT_TRUE(list->PhoneTypes().contains(QStringLiteral("TMOB=Мобильный")));
    EXPECT_TRUE(list->PhoneTypes().contains(QStringLiteral("TWRK=Рабочий")));
    EXPECT_EQ(ShownType(*list, 0), QStringLiteral("Мобильный"));
    EXPECT_EQ(ShownType(*list, 1), QString());

    EXPECT_FALSE(list->SyntaxCheck());
    EXPECT_EQ(Reported(), QStringList{kNoSuchType});
    // Stops the test here when the count differs, because the next line reads item 0.
    ASSERT_EQ(OrderSyntaxChecker().ListError().Count(), 1);
    // The pointer form of the cast gives null for an error of another class, which the next
    // assertion catches before KeyValues is read. The key expected there is the phone_id of the
    // second row, 990002.
    auto* info = dynamic_cast<TDefaultErrorInfo*>(&OrderSyntaxChecker().ListError().GetItem(0));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->KeyValues, QVariantList{990002});
}

TEST_F(PhonesTest, AListWithoutPhonesAsksForOneUnlessTheOwnerLowersTheMinimum)
{
    auto rows = Phones();
    auto list = MakeList(*rows);

    EXPECT_FALSE(list->SyntaxCheck());
    EXPECT_EQ(Reported(), QStringList{QStringLiteral("Должен быть указан хотя бы один контактный телефон")});

    // Starts a new pass, so the message of the first check is not counted against the second one.
    OrderSyntaxChecker().BeginChecking();
    list->SetMinEntries(0);
    EXPECT_TRUE(list->SyntaxCheck());
    EXPECT_EQ(Reported(), QStringList());
}

TEST_F(PhonesTest, APhoneAddedThroughItsEditorTakesTheOwnersPersonCodeAndStaysInEdit)
{
    auto rows = Phones();
    auto list = MakeList(*rows);
    list->SetPersonType(QStringLiteral("O2"));
    keys.SetIndex(QStringLiteral("person_id"), 7);
    QString title;
    // The callback is set before the click because the editor is open only while bt_AddClick runs.
    // The title is copied out for the same reason, and the fields are filled through the shared
    // dataset.
    WhenShown<TfrmPhone>([&](TfrmPhone& editor) {
        title = editor.windowTitle();
        TDataSet& row = *rows;
        row.FieldByName(QStringLiteral("phone_num")).SetAsString(QStringLiteral("+7 495 000-00-00"));
        row.FieldByName(QStringLiteral("phone_type")).SetAsString(QStringLiteral("TWRK"));
    });

    list->bt_AddClick();

    EXPECT_EQ(title, QStringLiteral("Контактный телефон"));
    ASSERT_EQ(rows->RecordCount(), 1);
    // The code comes from SetPersonType; 'PL', which the fixture's own inserts use, would mean the
    // owner's code was not taken.
    EXPECT_EQ(rows->FieldByName(QStringLiteral("person_type")).AsString(), QStringLiteral("O2"));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("person_id")).AsInteger(), 7);
    EXPECT_GT(rows->FieldByName(QStringLiteral("phone_id")).AsInteger(), 0);
    // The new row is left open for editing, so the owner can go on changing it before its own
    // save.
    EXPECT_EQ(rows->State(), dsEdit);
    EXPECT_TRUE(list->Modified());
    EXPECT_EQ(ShownType(*list, 0), QStringLiteral("Рабочий"));

    // The owner's save writes it.
    const int id = rows->FieldByName(QStringLiteral("phone_id")).AsInteger();
    // No Post comes first although the row is still in dsEdit. The select below finds the row, so
    // the batch write takes in a row that is being edited.
    rows->UpdateBatch();
    EXPECT_EQ(Scalar(QStringLiteral("select person_type || ' ' || phone_type || ' ' || phone_num from phones where "
                                    "phone_id = %1").arg(id)).toString(),
              QStringLiteral("O2 TWRK +7 495 000-00-00"));
}

// The editor's own check: the number is required, the type must be known.
TEST_F(PhonesTest, TheEditorWantsANumberAndAKnownType)
{
    // An empty type passes while ZZZZ fails, so the dictionary is asked about a filled type and
    // the type itself is optional. An empty number fails even with a good type.
    struct Case
    {
        const char* number;
        const char* type;
        QStringList reported;
    } cases[] = {
        {"+7 495", "TMOB", {}},
        {"+7 495", "", {}},
        {"", "TMOB", {QStringLiteral("Обязательное поле \"Номер телефона\" должно быть заполнено")}},
        {"+7 495", "ZZZZ", {kNoSuchType}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " / " << c.type);
        // Each case needs its own pass, or the messages of the case before it would be compared as
        // well.
        OrderSyntaxChecker().BeginChecking();
        // Every case stores its phone under the same id, 990001, so the row of the case before has
        // to go first.
        Exec(QStringLiteral("delete from phones where person_id = 7"));
        auto rows = Phones({QStringLiteral("990001, '%1', '%2'").arg(QString::fromUtf8(c.type), QString::fromUtf8(c.number))});
        TfrmPhone editor;
        editor.SetDataSet(rows.get());
        // The result and the messages must agree: True exactly when nothing was reported.
        EXPECT_EQ(editor.SyntaxCheck(), c.reported.isEmpty());
        EXPECT_EQ(Reported(), c.reported);
    }
}

} // namespace
