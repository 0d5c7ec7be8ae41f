#pragma once

#include <QString>

#include <vector>

// What the transformation dialog decides apart from its widgets: the
// transformations a document type may be saved through, the save dialog's
// filter and default extension for each, and whether a file name typed or
// chosen may be written.
struct TTransformationItem
{
    // transform_id; 0 for "Без преобразований".
    int Id = 0;
    QString Caption;
    // The extension of the file it produces.
    QString Ext;
};

class TTransformationChoice
{
public:
    // Reads the type's rows of transforms; with none the list stays empty,
    // otherwise "Без преобразований" (xml) comes first, then one item per row.
    void Load(const QString& docTypeCode);
    bool Empty() const { return FItems.empty(); }
    const std::vector<TTransformationItem>& Items() const { return FItems; }
    // The extension of the item (xml for the first or an index out of range).
    QString Extension(int index) const;

    // The save dialog's filter for the extension ("caption|masks|...").
    static QString Filter(const QString& ext);
    // The id handed back for an item's id: 0 ("Без преобразований") is -1.
    static int ResultId(int itemId) { return itemId == 0 ? -1 : itemId; }

private:
    std::vector<TTransformationItem> FItems;
};

// The name as the save dialog should take it: a name with a blank is put in
// double quotes unless it begins or ends with one, so that it stays one name.
QString QuotedForSaveDialog(const QString& name);

enum class TFileNameVerdict {
    Accept,       // may be written
    Refuse,       // "Неверно указано имя файла"
    AskOverwrite, // a file of that name exists: ask before overwriting
};

// Judges a name the dialog is closed with; a name in double quotes loses
// them first (name is changed in place).
TFileNameVerdict CheckChosenFileName(QString& name);

// The question asked before an existing file is overwritten.
QString OverwriteQuestion(const QString& fileName);
