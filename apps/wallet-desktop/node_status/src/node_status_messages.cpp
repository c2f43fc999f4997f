/*
 * Maps each exchange error and HTTP reading error to a fixed Russian text shown on the page, one
 * text per enumerator. Both functions return views of string literals, so a result stays valid for
 * the whole program; callers that store it copy it into a std::string.
 */
#include "node_status_messages.hpp"

namespace tessal::node {

std::string_view exchange_failure_message(ExchangeError error) noexcept {
  // The switch has no default, so a compiler warning for an unhandled enumerator can point out a
  // new error kind without a text.
  switch (error) {
    case ExchangeError::ConnectFailed:
      return "Локальный обозреватель Tessal не подключён (127.0.0.1:8787).";
    case ExchangeError::ReceiveTimeoutNotSet:
      return "Не удалось настроить безопасный тайм-аут ответа узла.";
    case ExchangeError::SendTimeoutNotSet:
      return "Не удалось настроить безопасный тайм-аут запроса к узлу.";
    case ExchangeError::RequestNotWritten:
      return "Не удалось запросить статус локального обозревателя Tessal.";
    case ExchangeError::ResponseTimedOut:
      return "Истекло время ожидания ответа локального обозревателя Tessal.";
    case ExchangeError::ReadDeadlineNotApplied:
      return "Не удалось ограничить время ожидания ответа локального узла.";
    case ExchangeError::ResponseTooLarge:
      return "Ответ локального обозревателя превысил допустимый размер.";
  }
  // Reached only for a value outside the listed enumerators, for example one cast from an integer;
  // it reuses the ResponseTimedOut text.
  return "Истекло время ожидания ответа локального обозревателя Tessal.";
}

std::string_view http_failure_message(HttpResponseError error) noexcept {
  switch (error) {
    case HttpResponseError::MissingHeaderEnd:
      return "Локальный обозреватель вернул некорректный HTTP-ответ.";
    case HttpResponseError::HeadersTooLarge:
      return "Заголовки ответа локального обозревателя слишком велики.";
    case HttpResponseError::HeadersNotUtf8:
      return "Заголовки локального обозревателя содержат неверный формат.";
    case HttpResponseError::BadStatusLine:
      return "Локальный обозреватель вернул некорректный HTTP-статус.";
    case HttpResponseError::HeaderLineWithoutColon:
      return "Локальный обозреватель вернул некорректный HTTP-заголовок.";
    case HttpResponseError::RepeatedContentLength:
      return "Локальный обозреватель повторил длину HTTP-ответа.";
    case HttpResponseError::BadContentLength:
      return "Локальный обозреватель вернул неверную длину ответа.";
    case HttpResponseError::UnknownTransferEncoding:
      return "Локальный обозреватель использовал неизвестное кодирование ответа.";
    case HttpResponseError::ChunkedTransferEncoding:
      return "Локальный обозреватель использовал неподдерживаемое кодирование ответа.";
    case HttpResponseError::DeclaredLengthTooLarge:
      return "Обозреватель указал слишком большую длину ответа.";
    case HttpResponseError::BodyLengthMismatch:
      return "Локальный обозреватель вернул неполный HTTP-ответ.";
  }
  // An unlisted value likewise gets the same text as MissingHeaderEnd.
  return "Локальный обозреватель вернул некорректный HTTP-ответ.";
}

}  // namespace tessal::node
