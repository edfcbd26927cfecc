#pragma once
// The steps the SysEx sender asks of a product's plug-in object, forwarded to it. The product
// gives the work order of a pass, whether the output is the device's port, the dump-in-progress
// value and the bank-slot messages; the rest is DevicePlug's. Every call is non-virtual on the
// plug: the sender thread may still run while a derived object's destruction is under way, until
// the product's own destructor has stopped it. The product befriends its instantiation.

#include <cstdint>
#include <vector>

#include "device/SysexSender.h"

template <class ProductPlug>
class DeviceSenderSteps final : public SysexSenderSteps {
public:
    explicit DeviceSenderSteps(ProductPlug& plug) : plug_(plug) {}

    int runSenderSteps(SysexPass& pass) override {
        // The message the device refused goes out again before anything new.
        std::vector<std::uint8_t> refused;
        if (plug_.takeRefusedMessage(refused) && pass.attempt(plug_.sendSysex(refused, 1)))
            return 2;
        const typename ProductPlug::AwaitedMessageRecorder recorder(plug_);
        return plug_.runSenderSteps(pass);
    }
    bool senderOutputIsDevicePort() const override { return plug_.senderOutputIsDevicePort(); }
    void senderAlert(const char* text) override { plug_.senderAlert(text); }
    int senderDeviceId() const override { return plug_.getDeviceId(); }
    BankTransferStart senderBeginBankTransfer(int id, BankListPtr& list,
                                              BankTransferHold& hold) override {
        return plug_.senderBeginBankTransfer(id, list, hold);
    }
    bool senderBroadcastDumpInProgress(int id, float value) override {
        return plug_.senderBroadcastDumpInProgress(id, value);
    }
    void senderSetDumpInProgress(float value) override { plug_.senderSetDumpInProgress(value); }
    bool senderSendBankData(const std::vector<std::uint8_t>& data) override {
        return plug_.senderSendBankData(data);
    }
    bool senderSendEmptySoundSlot(int bank, int slot) override {
        return plug_.senderSendEmptySoundSlot(bank, slot);
    }
    bool senderRequestBankSlot(int kind, int bank, int slot) override {
        return plug_.senderRequestBankSlot(kind, bank, slot);
    }
    void senderBankListsChanged() override { plug_.senderBankListsChanged(); }
    void senderTransferFinished(int id) override { plug_.noteTransferFinished(id); }
    void senderTransferCut(int id, bool listsChanged) override {
        plug_.broadcastTransferCut(id, listsChanged);
    }
    void senderDeliverToHost() override { plug_.deliverSysexToHost(); }

private:
    ProductPlug& plug_;
};
