/*
 * Decides whether an incoming bus message may be delivered, by its name and, for copy-data, by its
 * kind in lParam, and limits the size of its data.
 */
#include "platform/qt/MessagePolicy.h"

#include "platform/RegisteredMessages.h"

namespace koru {

MessagePolicy::MessagePolicy(std::vector<MessageRule> rules) : rules_(std::move(rules)) {}

// The first matching rule decides; copy-data must also match the rule's kind, so copy-data with
// lParam 3 under the program policy is UnknownMessage.
MessageVerdict MessagePolicy::Check(const BusMessage& message) const {
  const bool copyData = message.name == kCopyDataMessage;
  for (const MessageRule& rule : rules_) {
    if (rule.name != message.name) continue;
    if (copyData && rule.copyDataKind != message.lParam) continue;
    return message.data.size() <= rule.maxDataBytes ? MessageVerdict::Accepted : MessageVerdict::DataTooLarge;
  }
  return MessageVerdict::UnknownMessage;
}

MessagePolicy ProgramMessagePolicy() {
  std::vector<MessageRule> rules;
  for (std::string_view name :
       {kShowRequestMessage, kUpdateProgressMessage, kLightControlRequestMessage, kWorkToolQueryMessage,
        kGameStartMessage, kGameEndMessage, kGameKillMessage, kGameDeathMessage}) {
    // A limit of 0 bytes: any of these messages that carries data is DataTooLarge.
    rules.push_back({std::string(name), std::nullopt, 0});
  }
  // Copy-data of kind 1 may carry up to 2000 bytes and kind 2 up to 6; a kind-2 message with 7
  // bytes is DataTooLarge.
  rules.push_back({std::string(kCopyDataMessage), 1, 2000});
  rules.push_back({std::string(kCopyDataMessage), 2, 6});
  return MessagePolicy(std::move(rules));
}

}  // namespace koru
