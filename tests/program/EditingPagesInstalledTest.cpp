// The pages the editing subsystem provides are in the page registry once the
// program is installed.
#include "editing/window/OrderEditorFactory.h"
#include "program/InstallProgram.h"

#include <map>

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// The pattern for the tests below: install, look the identifier up, compare the class name.
// FindEditor() is taken to give null for an unknown identifier, hence the ASSERT before the
// pointer is used. No page is constructed; only its registration is looked at.
TEST(EditingPagesInstalled, TheFilePageIsRegisteredAtStart)
{
    // Each test installs for itself, so it can run alone or in any order. When the tests share one
    // process the call is repeated, and the registry must stand that.
    InstallProgram();
    const TOrderViewClass* files = OrderEditorFactoryRegistry().FindEditor(QStringLiteral("files"));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->ClassName, QStringLiteral("TFileFrame"));
}

// Two pages in one test, each pair holding the identifier a page is looked up by and the class
// name it must lead to.
TEST(EditingPagesInstalled, TheRegistrarInstructionPagesAreRegisteredAtStart)
{
    InstallProgram();
    // std::pair deduces const char* for both literals whatever their lengths, so the pairs have
    // one type and fit into one initializer list.
    for (const auto& [uid, className] : {std::pair{"pg_InstToDeliverRCI", "TfrmTrzt_PgInstToDeliverRCI"},
                                         std::pair{"trz_InfoClientsND", "TfrmTrztInfoClientsND"}}) {
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        // An ASSERT ends the test at the first identifier not found, leaving the pairs after it
        // unchecked, while a wrong class name is only recorded and the loop goes on.
        ASSERT_NE(page, nullptr) << uid;
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className));
    }
}

// Identifiers follow no single spelling: some begin with "Pg_", others are all lower case, as
// "trzfiles" and "filefiles". A new pair has to copy the registered identifier letter for letter.
TEST(EditingPagesInstalled, TheRegistrarMessageAndFilePagesAreRegisteredAtStart)
{
    InstallProgram();
    for (const auto& [uid, className] : {std::pair{"Pg_StatusProcessingAdvice", "TFrameStatusProcessingAdvice"},
                                         std::pair{"Pg_FreeFormatMessage", "TFrameFreeFormatMessage"},
                                         std::pair{"trzfiles", "TfrmFileTranzit"},
                                         std::pair{"file_doc", "TfrmFileDocView"},
                                         std::pair{"filefiles", "TFileFilesFrame"}}) {
        // The literals are plain ASCII, so fromLatin1() turns them into the same characters.
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        ASSERT_NE(page, nullptr) << uid;
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className));
    }
}

// The part after the underscore separates pages of one order: "93_1", "93_2" and "93_3" lead to
// three classes. The class names don't share one form, so they can't be derived from the
// identifier and are written out.
TEST(EditingPagesInstalled, TheOrderPagesWithListsAreRegisteredAtStart)
{
    InstallProgram();
    for (const auto& [uid, className] : {std::pair{"26_1", "TOrder26View1Frame"},
                                         std::pair{"530_1", "TOrder530View1Frame"},
                                         std::pair{"653_1", "TfrmOrder653View1"},
                                         std::pair{"530_2", "TOrder530View2Frame"},
                                         std::pair{"93_1", "TfrmOrder93View1"},
                                         std::pair{"93_2", "TfrmOrder93View2"},
                                         std::pair{"93_3", "TfrmOrder93View3"},
                                         std::pair{"94_1", "TfrmOrder94View1"}}) {
        // The whole identifier is the key: "530_1" and "530_2" are looked up independently, and
        // finding one says nothing of the other.
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        ASSERT_NE(page, nullptr) << uid;
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className));
    }
}

// The three formats of the marking order 18/MARK have their pages.
TEST(EditingPagesInstalled, TheMarkingOrderPagesAreRegisteredAtStart)
{
    // The same three pairs stand again in the table of family 18 below, so a change to one of
    // these pages has to be made in both places.
    InstallProgram();
    for (const auto& [uid, className] : {std::pair{"18mark_1", "TfrmOrder18MARKView1"},
                                         std::pair{"18mark_2", "TfrmOrder18MARKView2"},
                                         std::pair{"18mark_3", "TfrmOrder18MARKView3"}}) {
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        ASSERT_NE(page, nullptr) << uid;
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className));
    }
}

} // namespace

namespace {

// Every format version of the crediting orders 35, 35/1, 35/2 and 37 has its
// page; the later formats show the newest ones.
TEST(EditingPagesInstalled, TheCreditingOrderPagesAreRegisteredAtStart)
{
    InstallProgram();
    // The second call is part of the check: after installing twice in a row every page must still
    // be found under its own class.
    InstallProgram();
    // The identifier is the order's number without its slash, an underscore and the version: 35/1
    // in version 4 is "351_4", and 35/2 in version 1 is "352_1". A new version needs a row of its
    // own here.
    const std::pair<const char*, const char*> pages[] = {
        {"35_4", "TfrmOrder35View4"},     {"35_5", "TfrmOrder35View5"},     {"35_6", "TfrmOrder35View6"},
        {"35_7", "TfrmOrder35View7"},     {"35_8", "TfrmOrder35View8"},     {"35_9", "TfrmOrder35View9"},
        {"35_10", "TfrmOrder35View10"},   {"35_11", "TfrmOrder35View11"},   {"351_4", "TfrmOrder351View4"},
        {"351_5", "TfrmOrder351View5"},   {"351_6", "TfrmOrder351View6"},   {"351_7", "TfrmOrder351View7"},
        {"352_1", "TfrmOrder352View1"},   {"37_4", "TfrmOrder37View4"},     {"37_5", "TfrmOrder37View5"},
        {"37_6", "TfrmOrder37View6"},     {"37_7", "TfrmOrder37View7"},     {"37_8", "TfrmOrder37View8"},
        {"37_9", "TfrmOrder37View9"},     {"37_10", "TfrmOrder37View10"},   {"37_11", "TfrmOrder37View11"},
    };
    for (const auto& [uid, className] : pages) {
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        ASSERT_NE(page, nullptr) << uid;
        // The loop reports the same source line for every row, so the identifier is added to the
        // message to tell which of them failed.
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className)) << uid;
    }
}

// Every format version of the debiting orders 36, 36/2 and 36/35 has its
// page, the later formats of 36 showing the newest one; the fund-unit orders
// have their application's page.
TEST(EditingPagesInstalled, TheDebitingOrderPagesAreRegisteredAtStart)
{
    InstallProgram();
    // The slash is dropped here too, so 36/35 becomes "3635_1" and 36/2 becomes "362_1". The
    // request page has the numbers the other way round, "3536_request_1", and a word before its
    // version.
    const std::pair<const char*, const char*> pages[] = {
        {"36_4", "TfrmOrder36View4"},   {"36_5", "TfrmOrder36View5"},   {"36_6", "TfrmOrder36View6"},
        {"36_7", "TfrmOrder36View7"},   {"36_8", "TfrmOrder36View8"},   {"36_9", "TfrmOrder36View9"},
        {"36_10", "TfrmOrder36View10"}, {"36_11", "TfrmOrder36View11"}, {"36_12", "TfrmOrder36View12"},
        {"36_13", "TfrmOrder36View13"}, {"362_1", "TfrmOrder362View1"}, {"3635_1", "TfrmOrder3635View1"},
        {"3536_request_1", "TfrmOrder3536RequestView1"},
    };
    for (const auto& [uid, className] : pages) {
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        // A null here would be dereferenced by the comparison that follows, so the test has to
        // stop and not merely record the failure.
        ASSERT_NE(page, nullptr) << uid;
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className)) << uid;
    }
}

// The registration tables of the obligation family 18, of the deals against
// payment 19 and of the money withdrawal 199: every identifier, as it is
// written, names its class, and no other identifier of these families is
// registered.
TEST(EditingPagesInstalled, TheFamilies18And19AndTheWithdrawalRegisterTheirTables)
{
    // The check runs both ways. The registry's share of these families is first copied into a map;
    // then every row of the table is sought in the copy, and every entry of the copy in the table.
    // Adding, renaming or removing a page of these families therefore fails the test until the
    // table follows.
    InstallProgram();
    // QString keys compare by case, so "18Z_1" and "18z_2" are kept exactly as spelled. A map
    // holds one class for each identifier, and a row repeated by mistake would be dropped
    // silently.
    const std::map<QString, QString> tables = {
        // Family 18.
        {"18_1", "TfrmOrder18View1"}, {"18_2", "TfrmOrder18View2"}, {"18_3", "TfrmOrder18View3"},
        {"18_4", "TfrmOrder18View4"}, {"18_5", "TfrmOrder18View5"}, {"18_6", "TfrmOrder18View6"},
        {"1854_2", "TfrmOrder1854View2"}, {"1854_3", "TfrmOrder1854View3"},
        {"18bask_1", "TfrmOrder18BASKView1"}, {"18bask_2", "TfrmOrder18BASKView2"},
        {"18bask_3", "TfrmOrder18BASKView3"}, {"18car_1", "TfrmOrder18CARView1"},
        {"18car_2", "TfrmOrder18CARView2"}, {"18get_1", "TfrmOrder18GETView1"},
        {"18mark_1", "TfrmOrder18MARKView1"}, {"18mark_2", "TfrmOrder18MARKView2"},
        {"18mark_3", "TfrmOrder18MARKView3"}, {"18par_1", "TfrmOrder18PARView1"},
        {"18par_2", "TfrmOrder18PARView2"}, {"18y_1", "TfrmOrder18YView1"}, {"18y_2", "TfrmOrder18YView2"},
        {"18Z_1", "TfrmOrder18ZView"}, {"18z_2", "TfrmOrder18ZView2"}, {"18z_3", "TfrmOrder18ZView3"},
        // Family 19.
        {"190_1", "TfrmOrder190View1"}, {"190_2", "TfrmOrder190View2"}, {"190_3", "TfrmOrder190View3"},
        {"190_4", "TfrmOrder190View4"}, {"191_1", "TfrmOrder191View1"}, {"191_2", "TfrmOrder191View2"},
        {"191_3", "TfrmOrder191View3"}, {"194_1", "TOrder194ViewFrm"}, {"194_2", "TOrder194View2Frm"},
        {"194_3", "TOrder194View3Frm"}, {"194_4", "TOrder194View4Frm"}, {"194_5", "TOrder194View5Frm"},
        {"194_6", "TOrder194View6Frm"}, {"194_7", "TOrder194View7Frm"}, {"195_1", "TOrder195ViewFrm"},
        {"195_2", "TOrder195View2Frm"},
        // The money withdrawal.
        {"199_1", "TfrmOrder199View1"}, {"199_2", "TfrmOrder199View2"}, {"199_3", "TfrmOrder199View3"},
    };
    // Filled by prefix alone, so "1854_2", "18bask_1" and "199_1" come in, while "161_1" and
    // "20_1" stay out. Any new identifier beginning with 18 or 19 falls under this test, whatever
    // order it is meant for.
    std::map<QString, QString> registered;
    // The identifiers come from the registry itself, so the lookup is used without a null check.
    for (const QString& uid : OrderEditorFactoryRegistry().RegisteredEditors())
        if (uid.startsWith(QLatin1String("18")) || uid.startsWith(QLatin1String("19")))
            registered[uid] = OrderEditorFactoryRegistry().FindEditor(uid)->ClassName;
    // From the table to the registry: finds pages that are absent, spelled otherwise or bound to
    // another class. EXPECT lets the loop go through all rows, so one run lists every difference.
    for (const auto& [uid, className] : tables) {
        EXPECT_TRUE(registered.contains(uid)) << uid.toStdString() << " is not registered as written";
        // For an absent identifier operator[] adds an empty name to the copy. If "18_3" weren't
        // registered, it would be reported twice here, once as absent and once as "" against
        // "TfrmOrder18View3"; the loop below would then pass it, since the table has it.
        EXPECT_EQ(registered[uid].toStdString(), className.toStdString()) << uid.toStdString();
    }
    // From the registry back to the table: finds what the first loop can't, a page nobody listed.
    // A page registered as "18z_1" in place of "18Z_1" shows up in both loops, here as one too
    // many.
    for (const auto& [uid, className] : registered)
        EXPECT_TRUE(tables.contains(uid)) << uid.toStdString() << " is registered beyond the tables";
    // Two identifiers that differ in the letter's case and the version are two pages.
    EXPECT_NE(OrderEditorFactoryRegistry().FindEditor(QStringLiteral("18Z_1"))->ClassName,
              OrderEditorFactoryRegistry().FindEditor(QStringLiteral("18z_2"))->ClassName);
}

} // namespace

namespace {

// Unlike the test of families 18 and 19 this one is open: it demands the listed pages and says
// nothing of others, so a further version can be registered without a change here.
TEST(EditingPagesInstalled, TheCounterpartyTransferPagesAreRegisteredAtStart)
{
    InstallProgram();
    // The first version's class often bears no number, as TfrmOrder162View for "162_1" beside
    // TfrmOrder162View9 for "162_9". "ANK_DEAL_1" is looked up in capitals, just as it stands.
    const std::pair<const char*, const char*> pages[] = {
        {"162_1", "TfrmOrder162View"},    {"162_9", "TfrmOrder162View9"},   {"163_1", "TfrmOrder163View"},
        {"163_8", "TfrmOrder163View8"},   {"170_1", "TfrmOrder170View"},    {"170_4", "TfrmOrder170View4"},
        {"171_2", "TfrmOrder171View2"},   {"172_3", "TfrmOrder172View3"},   {"173_4", "TfrmOrder173View4"},
        {"176_1", "TfrmOrder176View"},    {"177_4", "TfrmOrder177View4"},   {"1720_2", "TfrmOrder1720View2"},
        {"1730_4", "TfrmOrder1730View4"}, {"ANK_DEAL_1", "TfrmAnkOfDealView"}, {"174_1", "TfrmOrder174View"},
        {"175_1", "TfrmOrder175View"},    {"164_1", "TfrmOrder164View"},    {"164_2", "TfrmOrder164View2"},
        {"07_1", "TfrmOrder07View"},      {"07_2", "TfrmOrder07View2"},     {"07_3", "TfrmOrder07View3"},
        {"07_4", "TfrmOrder07View4"},     {"07_5", "TfrmOrder07View5"},     {"07_6", "TfrmOrder07View6"},
    };
    for (const auto& [uid, className] : pages) {
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        // The stream after the assertion is evaluated only on failure, so the identifier costs
        // nothing while the pages are found.
        ASSERT_NE(page, nullptr) << uid;
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className)) << uid;
    }
}

} // namespace

namespace {

// Every identifier of the transfer orders 16, 16/1, 20, 20/1, 20/2 and of the
// one-version transfer pages finds its page once the program is installed.
TEST(EditingPagesInstalled, TheTransferOrderFamiliesAreRegisteredAtStart)
{
    InstallProgram();
    // Here many identifiers share a class: seven versions of 16 and six of 16/1 all lead to
    // TfrmOrder16Page. The class name therefore doesn't tell which version was found, and each
    // identifier needs its own row. The number in a class name needn't match the order either:
    // "11_1", "30_1" and "85_1" lead to TfrmOrder10Page, while "12_1" has a class of its own.
    const std::pair<const char*, const char*> pages[] = {
        {"16_1", "TfrmOrder16Page"},  {"16_2", "TfrmOrder16Page"},  {"16_3", "TfrmOrder16Page"},
        {"16_4", "TfrmOrder16Page"},  {"16_5", "TfrmOrder16Page"},  {"16_6", "TfrmOrder16Page"},
        {"16_7", "TfrmOrder16Page"},  {"161_1", "TfrmOrder16Page"}, {"161_2", "TfrmOrder16Page"},
        {"161_3", "TfrmOrder16Page"}, {"161_4", "TfrmOrder16Page"}, {"161_5", "TfrmOrder16Page"},
        {"161_6", "TfrmOrder16Page"}, {"20_1", "TfrmOrder20Page"},  {"20_2", "TfrmOrder20Page"},
        {"20_3", "TfrmOrder20Page"},  {"201_1", "TfrmOrder20Page"}, {"202_1", "TfrmOrder20Page"},
        {"202_2", "TfrmOrder20Page"}, {"102_1", "TfrmOrder10Page"}, {"11_1", "TfrmOrder10Page"},
        {"12_1", "TfrmOrder12Page"},  {"13_1", "TfrmOrder10Page"},  {"130_1", "TfrmOrder10Page"},
        {"131_1", "TfrmOrder10Page"}, {"30_1", "TfrmOrder10Page"},  {"31_1", "TfrmOrder10Page"},
        {"85_1", "TfrmOrder10Page"},
    };
    for (const auto& [uid, className] : pages) {
        // Each identifier is registered separately even where the class is shared, so losing
        // "16_5" alone would fail here although "16_4" still finds the same class.
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        ASSERT_NE(page, nullptr) << uid;
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className)) << uid;
    }
}

} // namespace

namespace {

// Every identifier of the questionnaire orders 01, 03, 05, 06, 90 and 90/ECS
// finds its page once the program is installed.
TEST(EditingPagesInstalled, TheQuestionnaireOrderPagesAreRegisteredAtStart)
{
    InstallProgram();
    // Orders 05 and 06 share TfrmOrder05Page, so the "06_" rows naming it are meant as they stand.
    // "90ECS_1" doesn't fall under the class of the "90_" versions but has its own.
    const std::pair<const char*, const char*> pages[] = {
        {"01_1", "TfrmOrder01Page"}, {"01_2", "TfrmOrder01Page"},    {"01_3", "TfrmOrder01Page"},
        {"03_1", "TfrmOrder03Page"}, {"03_2", "TfrmOrder03Page"},    {"03_3", "TfrmOrder03Page"},
        {"05_1", "TfrmOrder05Page"}, {"05_2", "TfrmOrder05Page"},    {"05_3", "TfrmOrder05Page"},
        {"05_4", "TfrmOrder05Page"}, {"05_5", "TfrmOrder05Page"},    {"05_6", "TfrmOrder05Page"},
        {"06_1", "TfrmOrder05Page"}, {"06_2", "TfrmOrder05Page"},    {"06_3", "TfrmOrder05Page"},
        {"06_4", "TfrmOrder05Page"}, {"06_5", "TfrmOrder05Page"},    {"90_1", "TfrmOrder90Page"},
        {"90_2", "TfrmOrder90Page"}, {"90_3", "TfrmOrder90Page"},    {"90_4", "TfrmOrder90Page"},
        {"90ECS_1", "TfrmOrder90ECSPage"},
    };
    for (const auto& [uid, className] : pages) {
        const TOrderViewClass* page = OrderEditorFactoryRegistry().FindEditor(QString::fromLatin1(uid));
        ASSERT_NE(page, nullptr) << uid;
        // Compares the name stored with the registration, so renaming a shared class such as
        // TfrmOrder05Page means changing all eleven rows that name it.
        EXPECT_EQ(page->ClassName, QString::fromLatin1(className)) << uid;
    }
}

} // namespace
