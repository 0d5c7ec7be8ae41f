// What the owner-list editor window decides without its widgets: the folders
// and owner nodes of its tree, the buttons each node allows, what its
// commands act on, the issues of its check and the routes of its import.
#include "ownerlists/editor/OwnerListCheckRules.h"
#include "ownerlists/editor/OwnerListImportRules.h"
#include "ownerlists/editor/OwnerTreeRules.h"

#include "core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Builds a person whose texts all derive from his id, so 31 gets code C31 and account A31. The
// flags are read by position as questionnaire, bank requisites and quantity, so the string needs
// at least three characters.
TTreeShareholder Holder(int id, const char* category, const char* flags = "NNN")
{
    TTreeShareholder s;
    s.id = id;
    s.category = QLatin1String(category);
    s.shortName = QStringLiteral("Владелец %1").arg(id);
    s.code = QStringLiteral("C%1").arg(id);
    s.accountCode = QStringLiteral("A%1").arg(id);
    s.changeAnket = QString(QLatin1Char(flags[0]));
    s.changeBankProp = QString(QLatin1Char(flags[1]));
    s.changeQuantity = QString(QLatin1Char(flags[2]));
    return s;
}

// Returns the text of the exception TreeNodes raises, or an empty string when it raises none; the
// nodes themselves are dropped. An exception of an unrelated type is not caught here and fails the
// test.
QString ExceptionText(const QList<TTreeRegisterList>& lists)
{
    try {
        TreeNodes(lists);
    } catch (const Exception& e) {
        return e.message();
    }
    return QString();
}

// Keeps the order of the folders, so comparing the names also checks their sequence.
QStringList FolderNames(const QList<TTreeFolder>& folders)
{
    QStringList names;
    for (const auto& f : folders)
        names << f.name;
    return names;
}

// A new list and a full replacement have one folder whatever the kind of list, changes have four
// or two, and an unknown destination has none.
TEST(OwnerTreeRules, TheFoldersFollowTheDestinationAndTheKindOfList)
{
    const struct
    {
        TO62Destination destination;
        TRegisterListType listType;
        QStringList names;
    } cases[] = {
        {o62dNew, rltO62, {QStringLiteral("Список владельцев ценных бумаг")}},
        {o62dReplace, rltRestr08, {QStringLiteral("Список владельцев ценных бумаг")}},
        {o62dChange, rltO62,
         {QStringLiteral("Дораскрытие нераскрытого остатка"), QStringLiteral("Изменение данных"),
          QStringLiteral("Замена"), QStringLiteral("Удаление")}},
        // The registrar's list of changes only adds and removes owners.
        {o62dChange, rltRestr08, {QStringLiteral("Дораскрытие нераскрытого остатка"), QStringLiteral("Удаление")}},
        {o62dUnknown, rltO62, {}},
    };
    for (const auto& c : cases) {
        // Destination and list type make one number, the tens and the units, so a failure tells
        // which row it came from.
        SCOPED_TRACE(int(c.destination) * 10 + int(c.listType));
        const auto folders = TreeFolders(c.destination, c.listType);
        EXPECT_EQ(FolderNames(folders), c.names);
        // The folder that adds owners has its own picture and the others share another; the type
        // is read from the folder itself, so this ties picture to type, not to position.
        for (const auto& f : folders)
            EXPECT_EQ(f.icon, f.type == rlcAdd ? itNewFolder : itChangeFolder) << f.name.toStdString();
    }
    // The types are checked by position, which relies on the order of names confirmed in the loop
    // above.
    const auto change = TreeFolders(o62dChange, rltO62);
    EXPECT_EQ(change.at(1).type, rlcChange);
    EXPECT_EQ(change.at(2).type, rlcReplace);
    EXPECT_EQ(change.at(3).type, rlcDelete);
}

// A replacement needs more than one person with a DEL among them; a change needs exactly two with
// an ADD among them. Lists 11 and 12 meet these rules and give an empty text.
TEST(OwnerTreeRules, InconsistentRegisterListsRaiseTheirTexts)
{
    // List 8 has two ADD persons and lacks the replaced one, while list 10 has two DEL persons and
    // lacks the new one; both get the same wording. The prefix of list 8 is ShowChangeRegisterList
    // although it is a replacement, and the comparison covers the whole text.
    const struct
    {
        TTreeRegisterList list;
        const char* text;
    } cases[] = {
        {{7, rlcReplace, {Holder(1, "DEL")}},
         "ShowReplaceRegisterList: В блоке \"Замены\" [register_id = 7] число описанных клиентов 1, а должно быть "
         "больше одного"},
        {{8, rlcReplace, {Holder(1, "ADD"), Holder(2, "ADD")}},
         "ShowChangeRegisterList: Не найден регистрируемый клиент [register_id = 8]"},
        {{9, rlcChange, {Holder(1, "DEL"), Holder(2, "ADD"), Holder(3, "ADD")}},
         "ShowChangeRegisterList: В блоке \"Изменения данных\" [register_id = 9] число описанных клиентов 3, а должно "
         "быть два"},
        {{10, rlcChange, {Holder(1, "DEL"), Holder(2, "DEL")}},
         "ShowChangeRegisterList: Не найден регистрируемый клиент [register_id = 10]"},
        {{11, rlcReplace, {Holder(1, "DEL"), Holder(2, "ADD")}}, ""},
        {{12, rlcChange, {Holder(1, "DEL"), Holder(2, "ADD")}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.id);
        // The expected texts are narrow strings with Cyrillic letters, so they have to be decoded
        // as UTF-8 before comparing.
        EXPECT_EQ(ExceptionText({c.list}), QString::fromUtf8(c.text));
    }
}

// Eight persons give seven nodes, because a change shows only its new person: 31 appears and 30
// does not.
TEST(OwnerTreeRules, OwnersGoIntoTheirFoldersWithTheirPictures)
{
    // In list 2 the replaced person 21 stands between the new ones on purpose: his node must still
    // come first, with 20 and 22 after it. Person 11 is a DEL in a list of additions, to show that
    // the folder follows the person's category there.
    const QList<TTreeRegisterList> lists{
        {1, rlcAdd, {Holder(10, "ADD"), Holder(11, "DEL")}},
        {2, rlcReplace, {Holder(20, "ADD"), Holder(21, "DEL"), Holder(22, "ADD")}},
        {3, rlcChange, {Holder(30, "DEL"), Holder(31, "ADD", "NYN")}},
        {4, rlcDelete, {Holder(40, "DEL")}},
    };
    const auto nodes = TreeNodes(lists);
    // The group is the id of the replaced person a node hangs under, and 0 for a node directly in
    // its folder. Person 11 moves to the delete folder but keeps register id 1, the list he came
    // from.
    const struct
    {
        int id;
        TRegisterListCategory folder;
        int group;
        int registerId;
        TTVIconType icon;
    } expected[] = {
        {10, rlcAdd, 0, 1, itPlus},         {11, rlcDelete, 0, 1, itMinus},      {21, rlcReplace, 0, 2, itMinus},
        {20, rlcReplace, 21, 2, itPlus},    {22, rlcReplace, 21, 2, itPlus},     {31, rlcChange, 0, 3, itChangeBankProp},
        {40, rlcDelete, 0, 4, itMinus},
    };
    // An assertion that stops the test, since the loop below indexes the nodes by the expected
    // count and would run past the end of a shorter list.
    ASSERT_EQ(nodes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nodes.at(i).person.id, expected[i].id);
        EXPECT_EQ(nodes.at(i).folder, expected[i].folder);
        EXPECT_EQ(nodes.at(i).groupShareholderId, expected[i].group);
        EXPECT_EQ(nodes.at(i).registerId, expected[i].registerId);
        EXPECT_EQ(nodes.at(i).icon, expected[i].icon);
    }
}

// Exactly one Y gives the picture of that change; none, two or three give the common one. A small
// y does not count as set: yNN gives itChangeAll, where YNN gives itChangeAnket.
TEST(OwnerTreeRules, TheChangedOwnersPictureSaysWhatChanged)
{
    const struct
    {
        const char* flags;
        TTVIconType icon;
    } cases[] = {
        {"YNN", itChangeAnket}, {"NYN", itChangeBankProp}, {"NNY", itChangeRest}, {"YYN", itChangeAll},
        {"YYY", itChangeAll},   {"NNN", itChangeAll},      {"yNN", itChangeAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const auto s = Holder(1, "ADD", c.flags);
        EXPECT_EQ(GetShareholderIcon(s.changeAnket, s.changeBankProp, s.changeQuantity), c.icon);
    }
}

// The full name steps in only because the short one is cleared here; Holder always fills it. The
// second argument of PersonInfoOf becomes the register id, as the person does not carry it.
TEST(OwnerTreeRules, AnOwnerWithoutShortNameShowsHisFullName)
{
    auto s = Holder(5, "ADD");
    s.shortName.clear();
    s.name = QStringLiteral("Полное имя");
    s.accountType = QStringLiteral("01");
    const auto info = PersonInfoOf(s, 9);
    EXPECT_EQ(info->id, 5);
    EXPECT_EQ(info->RegisterId, 9);
    EXPECT_EQ(info->ShortName, QStringLiteral("Полное имя"));
    EXPECT_EQ(info->PersonCode, QStringLiteral("C5"));
    EXPECT_EQ(info->AccountCode, QStringLiteral("A5"));
    EXPECT_EQ(info->AccountType, QStringLiteral("01"));
}

// Depth 0 is a folder and depth 1 a person, except that under a replacement depth 1 is the group
// and depth 2 its new holder. Depth 2 in the folder of additions, or an unknown folder, is
// nkOther.
TEST(OwnerTreeRules, TheKindOfNodeByItsFolderAndDepth)
{
    // The first two rows differ only in focus: without it the folder and depth are not regarded
    // and the kind is nkNone.
    const struct
    {
        bool focused;
        TRegisterListCategory folder;
        int depth;
        TTreeNodeKind kind;
    } cases[] = {
        {false, rlcAdd, 0, nkNone},           {true, rlcAdd, 0, nkAddFolder},         {true, rlcChange, 0, nkChangeFolder},
        {true, rlcReplace, 0, nkReplaceFolder}, {true, rlcDelete, 0, nkDeleteFolder}, {true, rlcAdd, 1, nkAddPerson},
        {true, rlcChange, 1, nkChangePerson}, {true, rlcReplace, 1, nkReplaceGroup},  {true, rlcReplace, 2, nkReplaceHolder},
        {true, rlcDelete, 1, nkDeletePerson}, {true, rlcAdd, 2, nkOther},             {true, rlcUnknown, 0, nkOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.folder) * 10 + c.depth);
        EXPECT_EQ(NodeKind(c.focused, c.folder, c.depth), c.kind);
    }
}

// With no node focused every button is on, unless the window is read-only. A folder has nothing to
// edit or delete, a deleted person can be removed but not edited, and manual editing is off for a
// replacement group though on for a holder inside it.
TEST(OwnerTreeRules, TheButtonsEachNodeAllows)
{
    // new, edit, delete, get, import, manual editing
    const struct
    {
        TTreeNodeKind kind;
        bool readOnly;
        TOwnerListButtons buttons;
    } cases[] = {
        {nkNone, false, {true, true, true, true, true, true}},
        {nkAddFolder, false, {true, false, false, true, true, false}},
        {nkDeleteFolder, false, {true, false, false, true, true, false}},
        {nkAddPerson, false, {true, true, true, true, true, true}},
        {nkChangePerson, false, {true, true, true, true, true, true}},
        {nkReplaceGroup, false, {true, true, true, true, true, false}},
        {nkReplaceHolder, false, {true, true, true, true, true, true}},
        {nkDeletePerson, false, {true, false, true, true, true, false}},
        // Read-only: only looking at an owner stays.
        {nkAddPerson, true, {false, true, false, false, false, false}},
        {nkReplaceGroup, true, {false, true, false, false, false, false}},
        {nkChangeFolder, true, {false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind) * 10 + int(c.readOnly));
        // The buttons are compared one by one, so a failure names the button as well as the row.
        const auto b = OwnerListButtons(c.kind, c.readOnly);
        EXPECT_EQ(b.btNew, c.buttons.btNew);
        EXPECT_EQ(b.btEdit, c.buttons.btEdit);
        EXPECT_EQ(b.btDel, c.buttons.btDel);
        EXPECT_EQ(b.tbGetOwners, c.buttons.tbGetOwners);
        EXPECT_EQ(b.tbImportList, c.buttons.tbImportList);
        EXPECT_EQ(b.tbEditMode, c.buttons.tbEditMode);
    }
}

TEST(OwnerTreeRules, WhatTheCommandsActOn)
{
    // A replacement of three persons loses only a new holder; its replaced
    // person, or any of a pair, takes the whole replacement with it.
    EXPECT_EQ(DeleteScope(rlcReplace, 3, QStringLiteral("DEL")), dsRegisterList);
    // Removing one of three leaves two persons, which is still a valid replacement. Removing one
    // of two would leave a single person, and TreeNodes refuses such a list, so the whole register
    // list goes.
    EXPECT_EQ(DeleteScope(rlcReplace, 3, QStringLiteral("ADD")), dsShareholder);
    EXPECT_EQ(DeleteScope(rlcReplace, 2, QStringLiteral("ADD")), dsRegisterList);
    EXPECT_EQ(DeleteScope(rlcChange, 2, QStringLiteral("ADD")), dsRegisterList);
    // In the folders of additions and deletions the persons do not depend on each other, so only
    // the chosen one is removed.
    EXPECT_EQ(DeleteScope(rlcAdd, 5, QStringLiteral("ADD")), dsShareholder);
    EXPECT_EQ(DeleteScope(rlcDelete, 5, QStringLiteral("DEL")), dsShareholder);

    // Of the nodes tried here, the flag is seen to matter for the replacement group: false lets
    // the registered person be picked, true does nothing. A deleted person has no edit action, in
    // line with his disabled edit button.
    EXPECT_EQ(EditAction(nkAddPerson, false), eaClientAllData);
    EXPECT_EQ(EditAction(nkReplaceHolder, true), eaClientAllData);
    EXPECT_EQ(EditAction(nkReplaceGroup, false), eaRegisteredPick);
    EXPECT_EQ(EditAction(nkReplaceGroup, true), eaNothing);
    EXPECT_EQ(EditAction(nkChangePerson, false), eaClientPartData);
    EXPECT_EQ(EditAction(nkDeletePerson, false), eaNothing);

    // In the replacement folder the second argument decides between starting a new replacement and
    // adding a holder to an existing one; for additions both values give the same action.
    EXPECT_EQ(NewAction(rlcAdd, true), naAddClient);
    EXPECT_EQ(NewAction(rlcAdd, false), naAddClient);
    EXPECT_EQ(NewAction(rlcReplace, true), naNewReplacement);
    EXPECT_EQ(NewAction(rlcReplace, false), naReplaceHolder);
    EXPECT_EQ(NewAction(rlcChange, false), naNewChange);
    EXPECT_EQ(NewAction(rlcDelete, true), naDeleteClient);
    // An unknown folder must raise an exception rather than fall back to some action. FAIL leaves
    // the test at once, so it is reached only when NewAction returns normally.
    try {
        NewAction(rlcUnknown, true);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("FocusedFolderType: неизвестная корневая папка"));
    }

    // For a change the folder's name is appended after a full stop; for a new list the caption
    // stays bare although a folder name is passed too.
    EXPECT_EQ(ClientDialogCaption(o62dNew, kListFolderName), QStringLiteral("Включение клиента в список"));
    EXPECT_EQ(ClientDialogCaption(o62dChange, kAddFolderName),
              QStringLiteral("Включение клиента в список. Дораскрытие нераскрытого остатка"));
}

// The unknown reference is a warning, while missing owners or nobody disclosed are not. When both
// list-wide issues apply, the reference comes first.
TEST(OwnerListCheckRules, TheListWideIssues)
{
    const QString unknown = QStringLiteral("Указан неизвестный «Референс КД КВБ». Невозможно обеспечить полноценную "
                                           "проверку распоряжения и формируемого списка.");
    const QString noOwners = QStringLiteral(
        "К распоряжению должен быть приложен список владельцев с обязательным указанием количества ЦБ");
    const QString noneDisclosed =
        QStringLiteral("В списке владельцев, приложенном к распоряжению, должен быть раскрыт хотя бы один клиент");
    // The state holds, in order, whether this is the visible check, the kind of list, whether the
    // corporate action is known and whether there are owners. The missing owners are reported in
    // the hidden check and for a registrar's list as well.
    const struct
    {
        TOwnerListState state;
        QList<TOwnerListIssue> issues;
    } cases[] = {
        {{true, rltO62, true, true}, {}},
        {{true, rltO62, false, true}, {{unknown, true}}},
        // The hidden check of a page and a registrar's list need no corporate action.
        {{false, rltO62, false, true}, {}},
        {{true, rltRestr08, false, true}, {}},
        {{true, rltO62, false, false}, {{unknown, true}, {noOwners, false}}},
        {{false, rltRestr08, false, false}, {{noOwners, false}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ListIssues(cases[i].state), cases[i].issues);
    }
    // Only deleted persons: nobody is disclosed.
    EXPECT_EQ(DisclosureIssues(false), (QList<TOwnerListIssue>{{noneDisclosed, false}}));
    EXPECT_EQ(DisclosureIssues(true), QList<TOwnerListIssue>{});
}

TEST(OwnerListCheckRules, AnOwnersIssuesNameHimAndHisRequisites)
{
    // The prefix ends with a full stop and a space, so the text of an issue can be appended
    // directly.
    EXPECT_EQ(ClientIssuePrefix(QStringLiteral("C1"), QStringLiteral("A1")), QStringLiteral("Клиент C1 (A1). "));
    EXPECT_EQ(CurrencyMismatchText(QStringLiteral("USD"), QStringLiteral("C1"), QStringLiteral("EUR")),
              QStringLiteral("Валюта банковских реквизитов владельца (USD, код владельца: C1) не соответствует валюте "
                             "КД (EUR)"));
    EXPECT_EQ(kInnNotOwnerText,
              QStringLiteral("Не допускается перечисление средств лицу, отличному от владельца ценных бумаг"));
    // Progress is not shown for every count: 0 and 5 show it, 4 does not.
    EXPECT_TRUE(ShowsCheckProgress(0));
    EXPECT_FALSE(ShowsCheckProgress(4));
    EXPECT_TRUE(ShowsCheckProgress(5));
}

// A rest stays silent when its reference is in either of the two lists passed. R1 is in the first
// and R3 in the second, so only R2 is left to warn about.
TEST(OwnerListCheckRules, ABlockedRestWarnsUnlessAnOwnerDeliversIt)
{
    const QList<TBlockedRest> rests{
        {QStringLiteral("R1"), QStringLiteral("SEC1"), QStringLiteral("D1"), QStringLiteral("01.02.2026")},
        {QStringLiteral("R2"), QStringLiteral("SEC2"), QStringLiteral("D2"), QStringLiteral("02.02.2026")},
        {QStringLiteral("R3"), QStringLiteral("SEC3"), QStringLiteral("D3"), QStringLiteral("03.02.2026")},
    };
    const auto issues = BlockedForDebitIssues(rests, {QStringLiteral("R1")}, {QStringLiteral("R3")});
    // Stops the test when the count is wrong, because the checks below read the first issue.
    ASSERT_EQ(issues.size(), 1);
    EXPECT_TRUE(issues.at(0).warning);
    // The two spaces after the comma following SEC2 belong to the expected text.
    EXPECT_EQ(issues.at(0).text,
              QStringLiteral("На междепозитарном счете депо есть ценные бумаги SEC2,  заблокированные для списания "
                             "поручением D2 02.02.2026. Заполните блок \"Ценные бумаги в поставке\" у владельцев этих "
                             "ценных бумаг"));
}

TEST(OwnerListCheckRules, TheAnswersOfTheCommands)
{
    EXPECT_EQ(PreviousErrorsText(QString()),
              QStringLiteral("Текущий клиент не был включен в предыдущее распоряжение или у него не было обнаружено "
                             "ошибок."));
    // The stored errors are separated by carriage returns, which pass through unchanged; another
    // one parts the heading from the first error.
    EXPECT_EQ(PreviousErrorsText(QStringLiteral("E1\rE2")),
              QStringLiteral("В предыдущем распоряжении у текущего клиента были обнаружены ошибки:\rE1\rE2"));
    // For a change both folder names appear in the question. For a new list, with the second name
    // empty, the wording speaks of the list as a whole and leaves out the first name as well.
    EXPECT_EQ(PutOwnersQuestion(o62dChange, kAddFolderName, kReplaceFolderName),
              QStringLiteral("В справочнике \"Реквизиты клиентов/владельцев ценных бумаг\" по всем клиентам, "
                             "включенным в списке в папки \"Дораскрытие нераскрытого остатка\" и \"Замена\" будет "
                             "произведено обновление на основе данных, указанных в распоряжении. Продолжить?"));
    EXPECT_EQ(PutOwnersQuestion(o62dNew, kListFolderName, QString()),
              QStringLiteral("В справочнике \"Реквизиты клиентов/владельцев ценных бумаг\" по всем клиентам, "
                             "включенным в список, будет произведено обновление на основе данных, указанных в "
                             "распоряжении. Продолжить?"));
}

// Only the last extension counts, in any letter case: LIST.DBF is read as dBase, list.dbf.xml as
// XML. XML is accepted for the registrar's list and refused for rltO62.
TEST(OwnerListImportRules, HowAChosenFileIsRead)
{
    const struct
    {
        TRegisterListType listType;
        const char* file;
        TImportRoute route;
    } cases[] = {
        {rltO62, "/in/list.dbf", irDbf},           {rltO62, "/in/LIST.DBF", irDbf},
        {rltO62, "/in/list.xml", irO62XmlRefused}, {rltRestr08, "/in/list.Dbf", irDbf},
        {rltRestr08, "/in/list.xml", irReestr08Xml}, {rltRestr08, "/in/list.dbf.xml", irReestr08Xml},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ImportRoute(c.listType, QLatin1String(c.file)), c.route);
    }
    // The filter is made of pairs of a caption and a mask parted by bars. For the registrar's list
    // only the first pair is compared, the one that offers both formats.
    EXPECT_EQ(ImportFilter(rltO62), QStringLiteral("Файлы dBase (*.dbf)|*.dbf|Все файлы (*.*)|*.*"));
    EXPECT_TRUE(ImportFilter(rltRestr08).startsWith(QStringLiteral("Файлы со списком (*.xml; *.dbf)|*.xml;*.dbf|")));
}

// A later-looking number is not enough to be accepted: pvFCDR_12_02 passes and pvFCDR_13_01 does
// not. An unrecognised version is refused too.
TEST(OwnerListImportRules, TheRegistrarVersionsTheMergeReads)
{
    for (auto v : {pv2_0, pvFRD_07_01, pvFRD_11_01, pvFCDR_12_02})
        EXPECT_TRUE(AcceptedRegistrarFileVersion(v)) << int(v);
    for (auto v : {pvUnknown, pv1_0, pv1_2, pvFRCI_08_02, pvFCDR_2012_01, pvFCDR_13_01})
        EXPECT_FALSE(AcceptedRegistrarFileVersion(v)) << int(v);
}

TEST(OwnerListImportRules, TheHeaderAndTheRestsOfAMerge)
{
    // One empty field out of the two is enough to ask; only a header with both filled in is left
    // alone.
    EXPECT_TRUE(AsksToFillHeader(QString(), QStringLiteral("2026-01-01")));
    EXPECT_TRUE(AsksToFillHeader(QStringLiteral("1-01"), QString()));
    EXPECT_FALSE(AsksToFillHeader(QStringLiteral("1-01"), QStringLiteral("2026-01-01")));

    // The header is kept exactly when it is not to be filled. The rests are loaded when the header
    // is filled or when there are none yet, so only the third row, no filling and rests present,
    // leaves them as they are.
    const struct
    {
        bool fillHeader;
        bool hasRests;
        bool keepHeader;
        bool loadRests;
    } cases[] = {
        {true, true, false, true},
        {true, false, false, true},
        {false, true, true, false},
        {false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fillHeader) * 10 + int(c.hasRests));
        const auto s = MergeSwitches(c.fillHeader, c.hasRests);
        EXPECT_EQ(s.keepHeader, c.keepHeader);
        EXPECT_EQ(s.loadRests, c.loadRests);
    }
    EXPECT_EQ(ImportIntroText(false),
              QStringLiteral("Для импорта выберите файл dbf-формата, содержащий список владельцев с количеством ценных "
                             "бумаг."));
    // With true the text closes with the warning that the existing list will be replaced; the full
    // comparison above shows that with false this warning is absent.
    EXPECT_TRUE(ImportIntroText(true).endsWith(QStringLiteral("\n\nСуществующий список будет заменен!")));
}

} // namespace
