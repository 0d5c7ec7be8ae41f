#pragma once

#include "xml/schemaeditor/VGridEditors.h"

#include <memory>

class THrefLookupList;

// A value row: the caption of the schema node, bound to the mapping's field,
// read-only exactly when the mapping is; the descendants set up the edit.
class TValueEditor : public TVGridEditor
{
public:
    using TVGridEditor::TVGridEditor;
    void SetupRow() override;
    virtual void InitEditProperties();
    // Validates a typed text: may rewrite it; false (with the error) refuses it.
    virtual bool Validate(QString& text, QString& error);
};

class TTimeEditor : public TValueEditor
{
public:
    using TValueEditor::TValueEditor;
    void InitEditProperties() override;
    bool Validate(QString& text, QString& error) override;
};

class THourMinuteTimeEditor : public TTimeEditor
{
public:
    using TTimeEditor::TTimeEditor;
    void InitEditProperties() override;
};

class TDateEditor : public TValueEditor
{
public:
    using TValueEditor::TValueEditor;
    void InitEditProperties() override;
    bool Validate(QString& text, QString& error) override;
};

class TCheckBoxEditor : public TValueEditor
{
public:
    using TValueEditor::TValueEditor;
    void InitEditProperties() override;
};

// Masked by sign, the workstation's decimal separator and the node's fraction
// digits; normalises the fraction and checks the node's limits.
class TDecimalEditor : public TValueEditor
{
public:
    using TValueEditor::TValueEditor;
    void InitEditProperties() override;
    bool Validate(QString& text, QString& error) override;
};

class TIntegerEditor : public TValueEditor
{
public:
    using TValueEditor::TValueEditor;
    void InitEditProperties() override;
};

class TIDEditor : public TValueEditor
{
public:
    using TValueEditor::TValueEditor;
    void InitEditProperties() override;
};

// A fixed list of the node's enumeration values.
class TEnumEditor : public TValueEditor
{
public:
    using TValueEditor::TValueEditor;
    void InitEditProperties() override;
    bool CanOpenList() const { return !IsDisabled(); }
};

// A reference element edited through its "href" attribute with a lookup of
// the document's ID registry, filtered by the details' filter text.
class THrefLookupEditor : public TValueEditor
{
public:
    THrefLookupEditor(TDataMapping& mapping, TVGridDetails* details);
    ~THrefLookupEditor() override;

    TDataMapping* ValueMapping() override { return FHrefItem; }
    void SetupRow() override;
    void InitEditProperties() override;

    QString FilterText() const { return FFilterText; }
    TDataMapping* HrefItem() const { return FHrefItem; }
    THrefLookupList* LookupList() const { return FList.get(); }
    // Refused (false) while the row is disabled; otherwise refreshes the list
    // from the registry, so that IDs added since are offered.
    bool OpenList();

private:
    QString FFilterText;
    TDataMapping* FHrefItem = nullptr;
    std::unique_ptr<THrefLookupList> FList;
};
