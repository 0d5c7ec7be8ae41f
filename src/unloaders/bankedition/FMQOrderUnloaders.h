#pragma once

#include "unloaders/bankedition/FMQUnloader.h"

// The administrative (3FMQ01) and information (3FMQ02) orders: one row of
// depo_order_adm. The information order asks either for a statement or for
// the confirmation of an order; one that holds both is refused before any file
// is written.
class TFMQOrderAdmUnloader : public TFMQUnloader
{
public:
    using TFMQUnloader::TFMQUnloader;

protected:
    void LoadBody() override;
    void SaveBody() override;
};

// The delivery (3FMQ03) and receipt (3FMQ04) orders: one row of
// depo_order_inv and its bases in depo_order_inv_based_info. An order whose
// settlement parties would be empty is refused before any file is written.
class TFMQOrderInvUnloader : public TFMQUnloader
{
public:
    using TFMQUnloader::TFMQUnloader;

protected:
    void LoadBody() override;
    void SaveBody() override;
    void LoadBlockType(xmlNodePtr transaction) override;

private:
    void LoadSettlementParties(xmlNodePtr parties);
    void SaveTransaction(xmlNodePtr transaction);
    void SaveSettlementParties(xmlNodePtr parties);
};

class TFMQ01Unloader : public TFMQOrderAdmUnloader
{
public:
    explicit TFMQ01Unloader(const TUnloaderRegistration& registration);
};

class TFMQ02Unloader : public TFMQOrderAdmUnloader
{
public:
    explicit TFMQ02Unloader(const TUnloaderRegistration& registration);
};

class TFMQ03Unloader : public TFMQOrderInvUnloader
{
public:
    explicit TFMQ03Unloader(const TUnloaderRegistration& registration);
};

class TFMQ04Unloader : public TFMQOrderInvUnloader
{
public:
    explicit TFMQ04Unloader(const TUnloaderRegistration& registration);
};

// Fills the registry's rows of the bank depository's orders (hook
// "RegisterFMQUnloaders"); called once at start-up, before the registry is made.
void RegisterFMQUnloaders();
