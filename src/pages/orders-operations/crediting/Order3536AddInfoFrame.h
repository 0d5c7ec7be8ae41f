#pragma once

#include "directories/requisites/CustomList.h"
#include "pages/orders-operations/crediting/CreditingRules.h"

#include <vector>

// "Дополнительная информация": the additional parameters of a crediting or
// debiting order in a list, each row edited in TOrder3536AddInfoForm. The
// page opens and saves the rows with its body. The check walks every row
// through the editor, then weighs the rows against each other.
class TOrder3536AddInfoFrame : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TOrder3536AddInfoFrame(QWidget* parent = nullptr);
    ~TOrder3536AddInfoFrame() override;

    void SetDataSet(TDataSet* DataSet) override;
    bool IsEditDisabled() override { return false; }
    bool SyntaxCheck() override;

    // The rows as the list's checks see them.
    std::vector<TAddInfoRow> Rows() const;

    // The order type of the page that shows the list ("35", "36" or "37").
    void SetOrderType(const QString& orderType) { FOrderType = orderType; }
    const QString& OrderType() const { return FOrderType; }

private:
    QString FOrderType;
};
