#pragma once

#include "editing/forms/DirectoryItemBase.h"

class QLabel;
class QLineEdit;
class TDBCodeEdit;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The editor of one basis of an entry: the kind by its PARTAD code and by the
// depository's code, kept in step with each other; the document's own name,
// wanted where the kind's name is free and disabled (and cleared) where it
// is fixed; the document's number and date.
class TfrmOrderDocBase : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmOrderDocBase(QWidget* parent = nullptr);
    ~TfrmOrderDocBase() override;

    QLabel* Label4 = nullptr;
    TDBCodeEdit* edPartadCode = nullptr;
    QLineEdit* lbPartad = nullptr;
    QLabel* Label1 = nullptr;
    TDBCodeEdit* edKVBCode = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    TkvbDBEdit* edDocNum = nullptr;
    TkvbDBDateEdit* edDocDate = nullptr;
    TkvbDBEdit* edDocName = nullptr;

    // The base binding, then the depository code's lookup and the name rule.
    void SetDataSet(TDataSet* DataSet) override;
    // The base checks; kind codes, number and date required.
    void SetChecks(TDataSet* DataSet) override;
    // The pair of codes, the base check and the length of the own name; all run.
    bool SyntaxCheck() override;

    // The depository code's lookup narrowed to the PARTAD code typed.
    void edKVBCodeEnter();
    // A PARTAD code chosen in the dialog brings its depository code.
    void edPartadCodeCodeChange(QObject* Sender, int circumstances);
    // The depository code brings its PARTAD code and the own name's rule.
    void edKVBCodeCodeChange(QObject* Sender, int circumstances);

private:
    // Whether the kind now in edKVBCode has a fixed name.
    bool IsFixedNameKind() const;
};
