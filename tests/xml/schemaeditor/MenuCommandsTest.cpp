/*
 * Calls the form's menu commands directly on a frame holding one trade and checks what each shows
 * or changes. Commands that show a message are observed through a substitute service that records
 * the request and answers OK at once; the rest are checked on the grid, row or field they act on.
 * Setup reopens the document for each test, so num starts at 7 every time.
 */
#include "xml/schemaeditor/XsdViewFrame.h"

#include "EditorTestSupport.h"

#include "core/MsgDialogs.h"
#include "xml/schemaeditor/VGridEditors.h"

namespace {

// Keeps every detailed message as it was asked for.
class TCapturingService : public IMessageService
{
public:
    // Plain messages are answered but not recorded, so the counts in the tests cover detailed
    // messages only.
    int ShowMessage(TMessageKind, const QString&, const QString&, int, QObject*) override { return IDOK; }
    int ShowDetailedMessage(const TDetailedMessage& message) override
    {
        // Stores a copy, so the message can be examined after the command has returned.
        Messages.push_back(message);
        return IDOK;
    }
    std::vector<TDetailedMessage> Messages;
};

} // namespace

class MenuCommandsTest : public FrameTest
{
protected:
    void SetUp() override
    {
        // The base setup comes first because it checks the temporary directory that open writes
        // its input file into.
        FrameTest::SetUp();
        open("grid.xsd", "<trade><num>7</num></trade>", "deal");
    }
    TVGridRow* row(const char* path) const { return EditorOf(*find(path))->Row(); }
};

TEST_F(MenuCommandsTest, InfoListsTheSchemaFactsOfTheFocusedRowInAnOpenInformationMessage)
{
    TCapturingService service;
    // Declared after the service, so the scope ends before the service it refers to is destroyed.
    ScopedMessageService scope(service);
    frame->InfoItemClick(row("trade|num"));
    ASSERT_EQ(service.Messages.size(), 1u);
    const TDetailedMessage& message = service.Messages.front();
    EXPECT_EQ(message.text, QStringLiteral("Information"));
    EXPECT_EQ(message.flags, MB_ICONINFORMATION);
    EXPECT_FALSE(message.cancelEnabled);
    EXPECT_TRUE(message.showDetails);
    const QStringList lines = message.details.split(QLatin1Char('\n'));
    const TDataNode* num = find("trade|num")->XsdNode();
    // The lines must match in number and order; XScheme keeps its line even though its value is
    // empty.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("TypeName: string"), QStringLiteral("XPath: ") + num->XPath(false, &tree),
                                  QStringLiteral("XSD Path: ") + num->XPath(true, &tree), QStringLiteral("XScheme: "),
                                  QStringLiteral("Caption: Номер"), QStringLiteral("DataType: dtString"),
                                  QStringLiteral("IsAttribute=False"), QStringLiteral("Required=True"),
                                  QStringLiteral("HasValues=True"), QStringLiteral("Min/Max=1/1"),
                                  QStringLiteral("FieldName: ") + find("trade|num")->Field()->Name,
                                  QStringLiteral("FieldDataType: ftString")}));
    // The expected path above comes from the same XPath call, so this literal ending pins its
    // form: steps carry the fpml prefix although the input uses a default namespace.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("fpml:trade/fpml:num"))) << lines[1].toStdString();
}

TEST_F(MenuCommandsTest, XmlShowsTheDocumentIndented)
{
    TCapturingService service;
    ScopedMessageService scope(service);
    frame->XMLItemClick();
    ASSERT_EQ(service.Messages.size(), 1u);
    // The input body has no whitespace between elements, so the line break and eight spaces come
    // from the command's own formatting.
    EXPECT_TRUE(service.Messages.front().details.contains(QStringLiteral("\n        <fpml:num>7</fpml:num>")))
        << service.Messages.front().details.toStdString();
}

TEST_F(MenuCommandsTest, ClearEmptiesTheFocusedValueUnlessItsFieldIsReadOnly)
{
    EXPECT_TRUE(frame->ClearItemClick(row("trade|num")));
    EXPECT_TRUE(find("trade|num")->Field()->IsNull());
    // The result tells whether the value was cleared: the read-only field refuses and keeps A, a
    // value that the input body does not contain.
    EXPECT_FALSE(frame->ClearItemClick(row("fixedMood")));
    EXPECT_EQ(find("fixedMood")->AsString(), QStringLiteral("A"));
}

TEST_F(MenuCommandsTest, LayoutLookAndExpansionCommands)
{
    TVGrid& grid = frame->RootGrid();
    frame->MultipleRecordsItemClick(grid);
    EXPECT_TRUE(grid.MultiRecord);
    frame->SingleRecordItemClick(grid);
    EXPECT_FALSE(grid.MultiRecord);
    frame->FullExpandItemClick(grid);
    EXPECT_TRUE(row("trade")->Expanded);
    frame->FullCollapseItemClick(grid);
    EXPECT_FALSE(row("trade")->Expanded);
    // Turned off first, so the check below shows that the command itself switches the ellipsis on.
    grid.CellEndEllipsis = false;
    frame->DotNetStyleItemClick(grid);
    EXPECT_TRUE(grid.CategoryExplorerStyle);
    EXPECT_TRUE(grid.CellEndEllipsis);
    // Cleared by hand again; the classic command must not turn it back on.
    grid.CellEndEllipsis = false;
    frame->ClassicStyleItemClick(grid);
    EXPECT_FALSE(grid.CategoryExplorerStyle);
    EXPECT_FALSE(grid.CellEndEllipsis);
    QStringList captions;
    for (const auto& item : TXsdViewFrame::MenuItems())
        captions << item.Caption;
    EXPECT_EQ(captions.size(), 13);
    EXPECT_EQ(captions.first(), QStringLiteral("Одна Запись"));
    EXPECT_EQ(captions.last(), QStringLiteral("Список ID"));
}
