/*
 * Checks how controls whose contents have changed are marked, either by comparing two frames of
 * one class or by comparing a frame with texts saved from it earlier. A mark has two sides, a
 * tagged edit with the old value as its tooltip and a tagged widget drawn around it, and two
 * helpers collect these sides separately. The small frame classes give the comparison a panel and
 * a nested frame to descend into. Other tests cover the comparison text of a grid, when a frame
 * counts as empty, and how read-only state spreads through scroll boxes.
 */
#include "directories/requisites/ChangeMarks.h"

#include "core/Exceptions.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/Frame.h"

#include "../editing/GridTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

// Q_OBJECT in a source file needs the generated .moc included at the end of that file, or the
// meta-object code would be missing at link time.
class AddressFrame : public TFrame
{
    Q_OBJECT

public:
    explicit AddressFrame(QWidget* parent = nullptr)
        : TFrame(parent)
    {
        city = new QLineEdit(this);
        city->setGeometry(10, 10, 120, 20);
    }
    // Only records the flag and leaves the edit alone. If the city edit becomes read-only,
    // something other than this override has done it.
    void SetFrameReadOnly(bool readOnly) override { frameReadOnly = readOnly; }
    QLineEdit* city;
    bool frameReadOnly = false;
};

// A client's requisites: name and code in a panel, the address in a frame of its own.
class ClientFrame : public TFrame
{
    Q_OBJECT

public:
    explicit ClientFrame(QWidget* parent = nullptr)
        : TFrame(parent)
    {
        // The panel puts name and code one level below the frame, so a mark has to be placed in
        // the panel's coordinates and not in the frame's.
        auto* panel = new QWidget(this);
        panel->setGeometry(0, 0, 300, 100);
        new QLabel(QStringLiteral("Наименование"), panel);
        name = new QLineEdit(panel);
        // Positions are fixed by hand, with no layout, so that the geometry of the marks can be
        // compared exactly.
        name->setGeometry(20, 20, 150, 20);
        code = new QLineEdit(panel);
        code->setGeometry(20, 50, 150, 20);
        address = new AddressFrame(this);
        address->setGeometry(0, 120, 300, 50);
    }
    void Fill(const QString& n, const QString& c, const QString& city)
    {
        name->setText(n);
        code->setText(c);
        address->city->setText(city);
    }
    QLineEdit* name;
    QLineEdit* code;
    AddressFrame* address;
};

// A second frame class, needed only to provoke the refusal to compare frames of different classes.
class BankFrame : public TFrame
{
    Q_OBJECT

public:
    using TFrame::TFrame;
};

// The frames drawn around changed controls inside a widget.
QList<QWidget*> Marks(const QWidget& inside)
{
    // A marked edit carries the same tag as the widget drawn around it, so edits are left out here
    // and only the drawn widgets are counted.
    QList<QWidget*> marks;
    for (QWidget* w : inside.findChildren<QWidget*>())
        if (ControlTag(w) == kChangeMarkTag && !qobject_cast<QLineEdit*>(w))
            marks << w;
    return marks;
}

// The controls of a widget that carry a mark, as "object name=tooltip", in order.
QString Marked(const QWidget& inside)
{
    QStringList marked;
    for (QWidget* w : inside.findChildren<QLineEdit*>())
        if (ControlTag(w) == kChangeMarkTag)
            marked << w->objectName() + QLatin1Char('=') + w->toolTip();
    return marked.join(QStringLiteral("; "));
}

// Marked prints object names, so only the frame being inspected needs them; the frame it is
// compared with can stay unnamed.
void Name(ClientFrame& frame)
{
    frame.name->setObjectName(QStringLiteral("name"));
    frame.code->setObjectName(QStringLiteral("code"));
    frame.address->city->setObjectName(QStringLiteral("city"));
}

TEST(ChangeMarks, FramesComparedMarkWhatDiffers)
{
    ClientFrame frame, other;
    Name(frame);
    frame.Fill(QStringLiteral("ООО Ромашка"), QStringLiteral("7701"), QStringLiteral("Москва"));

    // Compared with itself a frame has no differences, so neither tags nor drawn widgets may
    // appear.
    MarkDifferenceBetweenFrames(&frame, &frame);
    EXPECT_EQ(Marked(frame), QString());
    EXPECT_TRUE(Marks(frame).isEmpty());

    // The tooltips show the other frame's value: its name as text, and for its empty code the
    // phrase for a missing value. The city is equal in both and stays unmarked.
    other.Fill(QStringLiteral("ООО Лютик"), QString(), QStringLiteral("Москва"));
    MarkDifferenceBetweenFrames(&frame, &other);
    EXPECT_EQ(Marked(frame), QStringLiteral("name=ООО Лютик; code=Значения не было"));
    const QList<QWidget*> marks = Marks(frame);
    ASSERT_EQ(marks.size(), 2);
    for (QWidget* mark : marks) {
        const QWidget* control = mark->geometry().contains(frame.name->geometry()) ? frame.name : frame.code;
        EXPECT_EQ(mark->parentWidget(), control->parentWidget());
        // The mark reaches two pixels beyond the control on each side: the name at (20, 20) sized
        // 150 by 20 gets a mark at (18, 18) sized 154 by 24.
        EXPECT_EQ(mark->geometry(), control->geometry().adjusted(-2, -2, 2, 2));
    }
    // The nested frame is compared too.
    other.address->city->setText(QStringLiteral("Тверь"));
    // The earlier two marks are still there when this runs. The count must be 3 and not 5, so each
    // comparison replaces the marks of the one before.
    MarkDifferenceBetweenFrames(&frame, &other);
    EXPECT_EQ(Marked(frame), QStringLiteral("name=ООО Лютик; code=Значения не было; city=Тверь"));
    EXPECT_EQ(Marks(frame).size(), 3);

    // Marked twice, cleared once: nothing is left.
    MarkDifferenceBetweenFrames(&frame, &other);
    EXPECT_EQ(Marks(frame).size(), 3);
    ClearDifferenceMarks(&frame);
    EXPECT_TRUE(Marks(frame).isEmpty());
    EXPECT_EQ(Marked(frame), QString());
    EXPECT_EQ(frame.name->toolTip(), QString());

    BankFrame bank;
    try {
        MarkDifferenceBetweenFrames(&frame, &bank);
        FAIL() << "frames of two classes were compared";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Нельзя сравнивать <ClientFrame> и <BankFrame>"));
    }
}

TEST(ChangeMarks, ChangesAgainstASavedState)
{
    ClientFrame frame;
    Name(frame);
    frame.Fill(QString(), QStringLiteral("7701"), QStringLiteral("Москва"));
    // Starts with a leftover entry. The size of 3 after saving, not 4, shows that SaveFrameTexts
    // empties the list before filling it.
    TControlTexts saved{{QStringLiteral("старое"), nullptr}};
    SaveFrameTexts(&frame, saved);
    ASSERT_EQ(saved.size(), 3);

    // One change of each kind: a value where there was none, a value removed, and a text set again
    // to what it already was. Only the first two may be marked, the second with its old text
    // "7701".
    frame.name->setText(QStringLiteral("ООО Ромашка"));
    frame.code->clear();
    frame.address->city->setText(QStringLiteral("Москва"));
    // Both settings must give the same result for texts saved from this very frame. The second
    // pass also runs over the marks of the first, and there must still be 2.
    for (const bool ownControls : {false, true}) {
        SCOPED_TRACE(ownControls);
        MarkDifferenceInFrame(&frame, saved, ownControls);
        EXPECT_EQ(Marked(frame), QStringLiteral("name=Значения не было; code=7701"));
        EXPECT_EQ(Marks(frame).size(), 2);
    }

    // Back as saved: the marks go.
    frame.name->clear();
    frame.code->setText(QStringLiteral("7701"));
    MarkDifferenceInFrame(&frame, saved, false);
    EXPECT_EQ(Marked(frame), QString());
    EXPECT_TRUE(Marks(frame).isEmpty());

    // A fourth text control makes the frame disagree with the 3 saved texts, which must be refused
    // and not compared by position.
    new QLineEdit(frame.address);
    try {
        MarkDifferenceInFrame(&frame, saved, false);
        FAIL() << "a different number of texts was compared";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("MarkDifferenceInFrame Изменилось число текстовых компонентов!"));
    }
}

TEST(ChangeMarks, AGridComparesItsRowsAndTurnsYellow)
{
    auto none = MakeRows({Def("code", ftString, 10)}, {});
    auto rows = MakeRows({Def("code", ftString, 10)}, {{"A1"}});
    TFiltereddxDBGrid grid;
    QString text;
    // A grid with no data set and one with an empty data set give the same text, so going from one
    // to the other is no change.
    EXPECT_TRUE(GetCompareText(&grid, text));
    EXPECT_EQ(text, QStringLiteral("Строк в таблице не было"));
    grid.SetDataSet(none.get());
    EXPECT_TRUE(GetCompareText(&grid, text));
    EXPECT_EQ(text, QStringLiteral("Строк в таблице не было"));
    grid.SetDataSet(rows.get());
    EXPECT_TRUE(GetCompareText(&grid, text));
    EXPECT_EQ(text, grid.SaveToTextString());
    EXPECT_TRUE(text.contains(QStringLiteral("A1")));

    QLabel label(QStringLiteral("Счет"));
    // False means there is nothing to compare; the label inside ClientFrame likewise adds nothing
    // to the 3 saved texts.
    EXPECT_FALSE(GetCompareText(&label, text));

    QWidget page;
    // ClearDifferenceMarks looks inside the widget it is given, so the grid needs a parent to be
    // found.
    grid.setParent(&page);
    const QColor base = grid.palette().color(QPalette::Base);
    MarkControlDifference(&grid, QStringLiteral("Строк в таблице не было"), false);
    EXPECT_EQ(grid.palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xCA));
    EXPECT_EQ(grid.toolTip(), QStringLiteral("Строк в таблице не было"));
    ClearDifferenceMarks(&page);
    EXPECT_EQ(grid.palette().color(QPalette::Base), base);
    EXPECT_EQ(grid.toolTip(), QString());
    // The page is destroyed before the grid and would delete it as its child, although the grid
    // lives on the stack. Taking it back prevents that.
    grid.setParent(nullptr);
}

TEST(ChangeMarks, AFrameIsEmptyWithoutAVisibleFilledDataEdit)
{
    auto rows = MakeRows({Def("name", ftString, 20), Def("note", ftString, 20)}, {{"", ""}});
    ClientFrame frame;
    // Filled, but a plain line edit not bound to data, so it must not make the frame count as
    // filled.
    frame.Fill(QStringLiteral("не из данных"), QString(), QString());
    auto* name = new TDBMemo(&frame);
    name->SetDataSource(rows.get(), QStringLiteral("name"));
    auto* note = new TDBMemo(&frame);
    note->SetDataSource(rows.get(), QStringLiteral("note"));
    EXPECT_TRUE(IsFrameEmpty(&frame));

    rows->Edit();
    rows->FieldByName("note").SetValue(QStringLiteral("скрыто"));
    rows->Post();
    note->hide();
    EXPECT_TRUE(IsFrameEmpty(&frame));
    // The frame itself is never shown, so isVisible() stays false even after this call. The
    // emptiness test has to go by whether the memo itself is hidden.
    note->show();
    EXPECT_FALSE(IsFrameEmpty(&frame));
}

TEST(ChangeMarks, ReadOnlyReachesEveryControlAndTheFrames)
{
    QScrollArea box;
    // setWidget hands the content to the scroll box, which deletes it together with the frame
    // inside.
    auto* content = new QWidget;
    auto* frame = new ClientFrame(content);
    box.setWidget(content);
    // Locking comes first and unlocking second, so the second pass proves that the state is really
    // taken back.
    for (const bool readOnly : {true, false}) {
        SetScrollBoxesReadOnly({&box}, readOnly);
        EXPECT_EQ(frame->name->isReadOnly(), readOnly);
        EXPECT_EQ(frame->address->city->isReadOnly(), readOnly);
        EXPECT_EQ(frame->address->frameReadOnly, readOnly);
    }
}

} // namespace

#include "ChangeMarksTest.moc"
