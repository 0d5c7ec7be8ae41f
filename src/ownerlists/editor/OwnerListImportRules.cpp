/*
 * Decides how an import into the owner list proceeds, from the list type, the file name and the
 * state of the open order. ImportFilter shapes what the dialog offers, ImportRoute then picks the
 * reader by extension, and for a registrar file AcceptedRegistrarFileVersion, AsksToFillHeader and
 * MergeSwitches settle whether and how it is merged. The functions keep no state and read no file.
 */
#include "ownerlists/editor/OwnerListImportRules.h"

const QString kNoRecordDateText =
    QStringLiteral("\"Дата фиксации\" в распоряжении не заполнена, импорт списка не возможен");
const QString kWrongXmlFormatText = QStringLiteral("Неверный формат XML-файла.");
const QString kNoUnloaderText = QStringLiteral("Не найден загрузчик документа.");
const QString kFillHeaderQuestion =
    QStringLiteral("Заполнять вкладку «Ввод списка вручную» распоряжения данными из xml-файла?");
const QString kDeletedNotLoadedText = QStringLiteral("Не загружены данные об удаляемых из списка лицах.");
const QString kO62XmlRefusedText = QStringLiteral("Не реализован импорт из xml для 62 распоряжения");
const QString kImportDialogTitle = QStringLiteral("Импортировать с");

QString ImportFilter(TRegisterListType listType)
{
    // The filter is a chain of description|pattern pairs, so the number of parts must stay even.
    // The combined xml and dbf pair comes first.
    if (listType == rltRestr08)
        return QStringLiteral("Файлы со списком (*.xml; *.dbf)|*.xml;*.dbf|Файлы XML (*.xml)|*.xml|Файлы dBase "
                              "(*.dbf)|*.dbf|Все файлы (*.*)|*.*");
    return QStringLiteral("Файлы dBase (*.dbf)|*.dbf|Все файлы (*.*)|*.*");
}

QString ImportIntroText(bool hasShareholders)
{
    QString text = QStringLiteral(
        "Для импорта выберите файл dbf-формата, содержащий список владельцев с количеством ценных бумаг.");
    if (hasShareholders)
        text += QStringLiteral("\n\nСуществующий список будет заменен!");
    return text;
}

QString ImportDetailsText()
{
    return QStringLiteral(
        "Файл dbf-формата формируется в программе ведения списков владельцев депозитария: откройте в ней список, "
        "выберите выгрузку списка в dbf-формат и сохраните файл.\n"
        "Рекомендуется выгружать список в XML-формате: в dbf-формате не передаются\n"
        "  - два остатка одного владельца;\n"
        "  - повторяющиеся документы и телефоны;\n"
        "  - тип документа налоговой льготы;\n"
        "  - два адреса в разных странах.\n"
        "Владельцы распоряжения NEWM загружаются в папку добавленных владельцев, владельцы распоряжения AMND - в "
        "папку добавленных владельцев или, если они есть в списке зарегистрированных лиц, в папку изменения данных.");
}

TImportRoute ImportRoute(TRegisterListType listType, const QString& fileName)
{
    // Tested before the list type, so "LIST.DBF" goes to the wizard for either list. A name
    // without an extension falls through and is treated as XML.
    if (fileName.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        return irDbf;
    return listType == rltRestr08 ? irReestr08Xml : irO62XmlRefused;
}

bool AcceptedRegistrarFileVersion(TPARTADVersion version)
{
    // A list of accepted values: a version added to the enum stays refused until it is named here.
    return version == pv2_0 || version == pvFRD_07_01 || version == pvFRD_11_01 || version == pvFCDR_12_02;
}

bool AsksToFillHeader(const QString& issuerCode, const QString& recordDate)
{
    // One empty value is enough. The strings are not trimmed, so a value of spaces counts as
    // filled.
    return issuerCode.isEmpty() || recordDate.isEmpty();
}

TMergeSwitches MergeSwitches(bool fillHeader, bool hasRests)
{
    // The order is keepHeader, loadRests; both are bool, so reordering the struct would swap them
    // silently. Keeping the header of a list with rests gives {true, false}, without rests {true,
    // true}; filling the header gives {false, true} in both cases.
    return {!fillHeader, fillHeader || !hasRests};
}
