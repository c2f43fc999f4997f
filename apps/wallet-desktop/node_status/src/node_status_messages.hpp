// The Russian messages of the status check, one per failing step and one per
// outcome of the node's answer. They reach the page unchanged.
#pragma once

#include <string_view>

#include "explorer_exchange.hpp"
#include "http_response_reader.hpp"

namespace tessal::node {

[[nodiscard]] std::string_view exchange_failure_message(ExchangeError error) noexcept;
[[nodiscard]] std::string_view http_failure_message(HttpResponseError error) noexcept;

inline constexpr std::string_view kChainNotReadyMessage =
    "Локальный обозреватель доступен, но в базе ещё нет начального блока.";
inline constexpr std::string_view kChainDataUnavailableMessage =
    "Локальный обозреватель ответил, но данные цепочки пока недоступны.";
inline constexpr std::string_view kUnreadableStatusMessage =
    "Локальный обозреватель вернул данные неизвестного формата.";
inline constexpr std::string_view kOtherNetworkMessage = "Обнаружена другая сеть. Кошелёк не использует эти данные.";
inline constexpr std::string_view kBadFormatMessage = "Ответ обозревателя не прошёл проверку формата.";
inline constexpr std::string_view kConnectedMessage =
    "Локальный обозреватель Tessal подключён. Это не означает, что кошелёк синхронизирован.";

}  // namespace tessal::node
