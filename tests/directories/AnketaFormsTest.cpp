// The choice of the questionnaire editor by kind and version.
#include "coreui/ControlUtils.h"
#include "directories/items/AnketaEditors.h"

#include "../testsupport/ErrorOf.h"
#include "../testsupport/QStringPrinter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QString ClassOf(TAnketType kind, int version)
{
    std::unique_ptr<TfrmDirectoryItemAnketa> form(CreateAnketaForm(kind, version));
    // The name comes from the meta-object of the actual form, not from the pointer's type. A
    // derived form without its own Q_OBJECT would report the name of its base.
    return QString::fromLatin1(form->metaObject()->className());
}

TEST(AnketaForms, TheFactoryPicksTheEditorOfKindAndVersion)
{
    const struct
    {
        TAnketType kind;
        int version;
        const char* editor;
    } cases[] = {
        {atJuri, 1, "TfrmDirectoryItemAnketaJ"},          {atJuri, 2, "TfrmDirectoryItemAnketaJV2"},
        {atJuri, 3, "TfrmDirectoryItemAnketaJ4"},         {atJuri, 4, "TfrmDirectoryItemAnketaJ5"},
        {atJuri, 5, "TfrmDirectoryItemAnketaJ5"},         {atPhys, 1, "TfrmDirectoryItemAnketaIV2"},
        {atPhys, 3, "TfrmDirectoryItemAnketaIV2"},        {atPhys, 4, "TfrmDirectoryItemAnketaIV3"},
        {atPhys, 5, "TfrmDirectoryItemAnketaIV4"},        {atJuriClr, 1, "TfrmDirectoryItemAnketaJClr1"},
        {atJuriClr, 5, "TfrmDirectoryItemAnketaJClr1"},   {atPhysClr, 1, "TfrmDirectoryItemAnketaIClr1"},
        {atPhysClr, 4, "TfrmDirectoryItemAnketaIClr1"},   {atPhysClr, 5, "TfrmDirectoryItemAnketaIClr2"},
    };
    // Neighbouring versions may share an editor: versions 4 and 5 of atJuri both give
    // TfrmDirectoryItemAnketaJ5, and atPhysClr changes its class between 4 and 5. A new version
    // therefore needs a row of its own here.
    for (const auto& c : cases)
        EXPECT_EQ(ClassOf(c.kind, c.version), QString::fromLatin1(c.editor)) << c.kind << " v" << c.version;
}

// The questionnaire page of an order binds the editor's person code to its
// own column through the edit's name: every editor must have it.
TEST(AnketaForms, EveryEditorHasThePersonCodeEditThePageRebinds)
{
    const struct
    {
        TAnketType kind;
        int version;
    } cases[] = {{atJuri, 1}, {atJuri, 2}, {atJuri, 3}, {atJuri, 4}, {atPhys, 3}, {atPhys, 4},
                 {atPhys, 5}, {atJuriClr, 5}, {atPhysClr, 4}, {atPhysClr, 5}};
    for (const auto& c : cases) {
        std::unique_ptr<TfrmDirectoryItemAnketa> form(CreateAnketaForm(c.kind, c.version));
        // findChild returns null when no widget has that name, and the cast returns null when the
        // widget is not a data control. The assertion below catches both.
        const auto* code = dynamic_cast<const IDataControl*>(form->findChild<QWidget*>(QStringLiteral("DBEdit29")));
        ASSERT_NE(code, nullptr) << c.kind << " v" << c.version;
        // The case of the column's name is ignored, so an editor may spell it either way.
        EXPECT_EQ(code->DataField().toLower(), QStringLiteral("person_code")) << c.kind << " v" << c.version;
    }
}

TEST(AnketaForms, AVersionOutsideTheTableNamesTheKindAndTheNumber)
{
    const struct
    {
        TAnketType kind;
        int version;
        const char* text;
    } cases[] = {
        {atJuri, 0, "Версия анкеты (0) юридического лица не определена"},
        {atJuri, 6, "Версия анкеты (6) юридического лица не определена"},
        {atPhys, 0, "Ошибочная версия анкеты (0) физического лица"},
        {atPhys, 6, "Ошибочная версия анкеты (6) физического лица"},
        {atJuriClr, 6, "Ошибочная версия анкеты (6) юридического лица клиента участника клиринга"},
        {atPhysClr, 0, "Ошибочная версия анкеты (0) физического лица клиента участника клиринга"},
        {TAnketType(7), 1, "Не определен тип анкеты лица!"},
    };
    // The factory is expected to raise an error before it returns. If it does return a form,
    // delete releases it and the comparison of the text fails. Versions 0 and 6 lie just outside
    // the valid range of 1 to 5.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { delete CreateAnketaForm(c.kind, c.version); }), QString::fromUtf8(c.text));
    // The current editor is chosen by kind alone, so an unknown kind gives the text without a
    // version, the same as for kind 7 above.
    EXPECT_EQ(ErrorOf([] { delete CreateCurrentAnketaForm(TAnketType(-1)); }),
              QStringLiteral("Не определен тип анкеты лица!"));
}

TEST(AnketaForms, TheCurrentEditorOfEachKindIsItsNewest)
{
    const struct
    {
        TAnketType kind;
        const char* editor;
    } cases[] = {
        {atJuri, "TfrmDirectoryItemAnketaJ5"},
        {atPhys, "TfrmDirectoryItemAnketaIV4"},
        {atJuriClr, "TfrmDirectoryItemAnketaJClr1"},
        {atPhysClr, "TfrmDirectoryItemAnketaIClr2"},
    };
    // These are the classes the factory gives for version 5 of each kind. A newer version has to
    // change both choices together.
    for (const auto& c : cases) {
        std::unique_ptr<TfrmDirectoryItemAnketa> form(CreateCurrentAnketaForm(c.kind));
        EXPECT_EQ(QString::fromLatin1(form->metaObject()->className()), QString::fromLatin1(c.editor));
        // A new form starts in the role ptNormal and keeps it until SetPersonType is called.
        EXPECT_EQ(form->PersonType(), ptNormal);
    }
}

} // namespace
