/*
 * Constructs the questionnaire editors as chains of constructors, each handing the parent widget
 * down to TfrmDirectoryItemAnketa. Bases run first, so a title set in a more derived body replaces
 * the plain one set at the root. The two families, natural persons and legal entities, share only
 * that root.
 */
#include "directories/items/AnketaEditors.h"

TfrmDirectoryItemAnketaI::TfrmDirectoryItemAnketaI(QWidget* parent) : TfrmDirectoryItemAnketa(parent)
{
    // The later natural-person editors, clearing ones included, set no title of their own and keep
    // this one.
    setWindowTitle(QStringLiteral("Анкета физического лица"));
}
bool TfrmDirectoryItemAnketaI::IsResident() { return true; }
TfrmDirectoryItemAnketaIV2::TfrmDirectoryItemAnketaIV2(QWidget* parent) : TfrmDirectoryItemAnketaI(parent) {}
TfrmDirectoryItemAnketaIV3::TfrmDirectoryItemAnketaIV3(QWidget* parent) : TfrmDirectoryItemAnketaIV2(parent) {}
TfrmDirectoryItemAnketaIV4::TfrmDirectoryItemAnketaIV4(QWidget* parent) : TfrmDirectoryItemAnketaIV3(parent) {}
TfrmDirectoryItemAnketaIClr1::TfrmDirectoryItemAnketaIClr1(QWidget* parent) : TfrmDirectoryItemAnketaIV3(parent) {}
TfrmDirectoryItemAnketaIClr2::TfrmDirectoryItemAnketaIClr2(QWidget* parent) : TfrmDirectoryItemAnketaIClr1(parent) {}
TfrmDirectoryItemAnketaJ::TfrmDirectoryItemAnketaJ(QWidget* parent) : TfrmDirectoryItemAnketa(parent)
{
    setWindowTitle(QStringLiteral("Анкета юридического лица"));
}
bool TfrmDirectoryItemAnketaJ::IsResident() { return true; }
TfrmDirectoryItemAnketaV2::TfrmDirectoryItemAnketaV2(QWidget* parent) : TfrmDirectoryItemAnketa(parent) {}
bool TfrmDirectoryItemAnketaV2::IsResident() { return true; }
TfrmDirectoryItemAnketaJV2::TfrmDirectoryItemAnketaJV2(QWidget* parent) : TfrmDirectoryItemAnketaV2(parent)
{
    // TfrmDirectoryItemAnketaV2 leaves the root's title alone, so the legal-entity title is set
    // again here; J3 to JClr1 inherit it from this constructor.
    setWindowTitle(QStringLiteral("Анкета юридического лица"));
}
TfrmDirectoryItemAnketaJ3::TfrmDirectoryItemAnketaJ3(QWidget* parent) : TfrmDirectoryItemAnketaJV2(parent) {}
TfrmDirectoryItemAnketaJ4::TfrmDirectoryItemAnketaJ4(QWidget* parent) : TfrmDirectoryItemAnketaJ3(parent) {}
TfrmDirectoryItemAnketaJ5::TfrmDirectoryItemAnketaJ5(QWidget* parent) : TfrmDirectoryItemAnketaJ4(parent) {}
TfrmDirectoryItemAnketaJClr1::TfrmDirectoryItemAnketaJClr1(QWidget* parent) : TfrmDirectoryItemAnketaJ5(parent) {}
