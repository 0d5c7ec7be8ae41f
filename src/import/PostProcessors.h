#pragma once

#include <memory>
#include <vector>

// Work on received documents that only makes sense once the whole receive
// run has imported them. The run asks every post-processor, in order, about
// each document it recorded as imported, outside the messages' transactions;
// it logs a post-processor's exception and goes on with the next one.
// The post-processors keep no state between documents.

// One post-processor: takes a document id.
class TPostProcessor
{
public:
    virtual ~TPostProcessor();
    virtual void Process(int DocId) = 0;
};

// Ties a settlement-REPO document to its credit deal.
class TRatedPostProcessor final : public TPostProcessor
{
public:
    void Process(int DocId) override;
};

// Forwards the orders a transit document carries on behalf of an entrustor.
class TPostmanProcessor final : public TPostProcessor
{
public:
    void Process(int DocId) override;
};

// Loads the orders of a received package of order layouts (a FILES document
// of order type "TMPLORD").
class TLayoutsProcessor final : public TPostProcessor
{
public:
    void Process(int DocId) override;
    // Every stored file of the document is an archive of order files, each
    // loaded as a new order in EDIT, all in one transaction. A failure leaves
    // no order, marks the document PMERROR and raises; a later success gives
    // it back the status it had before PMERROR. Nothing for a document in
    // RECEIVEDERR or without files.
    static void ImportLayoutsOrders(int DocId);
};

// Writes the statuses of a registrar's processing advice (a transit document
// of order type "5RESTR10") to the transit documents it names.
class T5REESTR10Processor final : public TPostProcessor
{
public:
    void Process(int DocId) override;
    // Adds "INTR_STATUS" with the advice's status code to every transit
    // document its current version names by number and date.
    static void ImportProcessingAdvice(int DocId);
};

// The post-processors in their order, filled once.
class TPostProcessors
{
public:
    TPostProcessors();
    ~TPostProcessors();
    TPostProcessors(const TPostProcessors&) = delete;
    TPostProcessors& operator=(const TPostProcessors&) = delete;

    int Count() const { return int(m_items.size()); }
    // The index-th post-processor, from 0.
    TPostProcessor& GetItem(int index) const { return *m_items.at(size_t(index)); }

private:
    std::vector<std::unique_ptr<TPostProcessor>> m_items;
};

// The process-wide post-processors.
TPostProcessors& GetPostProcessors();

// The automatic processing of a received settlement-REPO document is the
// transit subsystem's (transit/creditdeals/CrediDeal.h).
