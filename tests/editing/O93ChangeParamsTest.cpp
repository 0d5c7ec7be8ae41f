// The order 93 parameter list: the columns the page adds with their shares
// of the width, and the parameter's name and type looked up by its code.
#include "EditingTestSupport.h"

#include "core/data/DataSetModel.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/frames/O93ChangeParams.h"

#include <QHeaderView>

namespace {

// Traces the rounding: 50 percent of 301 is 150.5 and gives 151, 1 percent is 3.01 and gives 4,
// while 50 percent of 300 is exactly 150. A zero or negative share gives 0, and so does a usable
// width of 0.
TEST(O93ColumnWidth, APositiveShareOfTheUsableWidthIsRoundedUp)
{
    const struct
    {
        int usable, percent, width;
    } cases[] = {{301, 50, 151}, {300, 50, 150}, {301, 100, 301}, {301, 1, 4}, {301, 0, 0}, {301, -10, 0}, {0, 50, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ColumnWidthOfPercent(c.usable, c.percent), c.width) << c.usable << " " << c.percent;
}

class O93ChangeParamsTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows of the two codes are deleted first so that the names found are the ones inserted
        // here. NO_SUCH gets a line in the order but no parameter row, which makes it the unknown
        // code.
        Exec(QStringLiteral("delete from o93_change_params where field_code in ('TP_NAME', 'TP_DATE');"
                            "insert into o93_change_params (field_code, name_param, param_type) values "
                            "('TP_NAME', 'Наименование счета', 1), ('TP_DATE', 'Дата открытия', 2);"
                            "insert into order_sec (doc_id, depo_acc_c, field_code, field_value) values "
                            "(93, 'ACC1', 'TP_NAME', 'Новое'), (93, 'ACC1', 'NO_SUCH', 'X'), "
                            "(93, 'ACC2', 'TP_DATE', '2026-01-02')"));
    }

    // The width of the grid that leaves that much to its columns.
    void SetUsableWidth(int usable)
    {
        // The first width is only for measuring: 400 minus the usable width is what the grid keeps
        // for itself, and the second call adds that to the wanted width. If 400 left 380 usable,
        // asking for 301 would set 321. This relies on the grid keeping the same amount at both
        // widths, which the assertion checks.
        frame->FiltereddxDBGrid1->setFixedWidth(400);
        frame->FiltereddxDBGrid1->setFixedWidth(400 + usable - frame->UsableGridWidth());
        ASSERT_EQ(frame->UsableGridWidth(), usable);
    }

    QString Cell(int row, const QString& field) const
    {
        // The column is found by field name, so the tests don't depend on the order in which
        // columns are added.
        const TDataSetModel* model = frame->FiltereddxDBGrid1->DataSetModel();
        return model->index(row, model->ColumnOfField(field)).data().toString();
    }

    int Width(const QString& field) const
    {
        return frame->FiltereddxDBGrid1->columnWidth(frame->FiltereddxDBGrid1->DataSetModel()->ColumnOfField(field));
    }

    // The page owns the frame as its Qt parent and deletes it, so the frame needs no delete of its
    // own. Both are built with the fixture, before SetUp runs.
    QWidget page;
    Tfrmo93_changeParams* frame = new Tfrmo93_changeParams(&page);
};

TEST_F(O93ChangeParamsTest, ParametersShowTheirNameAndTypeAndAnUnknownCodeNothing)
{
    frame->AddColumn(QStringLiteral("ParamName"), QStringLiteral("Наименование параметра"), 0);
    frame->AddColumn(QStringLiteral("field_value"), QStringLiteral("Значение параметра"), 0);
    frame->OpenSecList(93, slOr93);
    ASSERT_EQ(frame->CountRec(), 3);
    // The middle line is the unknown code: its name and type stay empty, but its own value is
    // still shown.
    const char* const expected[][3] = {
        {"Наименование счета", "1", "Новое"}, {"", "", "X"}, {"Дата открытия", "2", "2026-01-02"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Cell(row, QStringLiteral("ParamName")), QString::fromUtf8(expected[row][0]));
        EXPECT_EQ(Cell(row, QStringLiteral("ParamType")), QString::fromUtf8(expected[row][1]));
        EXPECT_EQ(Cell(row, QStringLiteral("field_value")), QString::fromUtf8(expected[row][2]));
    }
    // Goes through the header by visual position and skips hidden sections, so the list holds what
    // the user sees from left to right. The type can be read from the model above, yet it is not
    // among the visible columns.
    QStringList shown;
    const QHeaderView* header = frame->FiltereddxDBGrid1->horizontalHeader();
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            shown << frame->FiltereddxDBGrid1->model()->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Счет депо"), QStringLiteral("Раздел"),
                                  QStringLiteral("Наименование параметра"), QStringLiteral("Значение параметра")}));
    EXPECT_TRUE(frame->AutoWidth()) << "columns of width 0 leave the sizing to the grid";

    // The names stay with the lines after they are written.
    frame->tblSecList().Last();
    // The last line is ACC2's TP_DATE. Its code is changed to TP_NAME, so the name must follow the
    // new code and still be there after Store().
    frame->tblSecList().Edit();
    frame->tblSecList().FieldByName(QStringLiteral("field_code")).SetAsString(QStringLiteral("TP_NAME"));
    frame->tblSecList().Post();
    frame->Store();
    EXPECT_EQ(frame->ParamName(), QStringLiteral("Наименование счета"));
    // Two lines now carry the code: the one ACC1 had from the start and the one just changed.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from order_sec where doc_id = 93 and field_code = 'TP_NAME'")),
              QStringLiteral("2"));
}

TEST_F(O93ChangeParamsTest, AShareOfTheWidthTurnsTheAutomaticWidthOff)
{
    frame->OpenSecList(93, slOr93);
    // The width must be fixed before the column is added, because the share is expected from the
    // usable width at that moment: half of 301, rounded up to 151.
    SetUsableWidth(301);
    frame->AddColumn(QStringLiteral("ParamName"), QStringLiteral("Наименование параметра"), 50);
    EXPECT_FALSE(frame->AutoWidth());
    EXPECT_EQ(Width(QStringLiteral("ParamName")), 151);
    // Once a share has turned automatic sizing off, a column added with 0 really is 0 wide, and
    // the earlier column keeps its 151.
    frame->AddColumn(QStringLiteral("field_value"), QStringLiteral("Значение параметра"), 0);
    EXPECT_EQ(Width(QStringLiteral("field_value")), 0);
    EXPECT_EQ(Width(QStringLiteral("ParamName")), 151);
}

} // namespace
