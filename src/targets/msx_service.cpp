/*
 * Calls the measuring module's web service through the generated SOAP client. An operation makes
 * its call on the one context, copies codes and data out of the response if the call went through,
 * and passes its Answer to finish, which saves the fault text and frees the call's memory. Nothing
 * may read a response after that. The operations share context, endpoint and fault text, so calls
 * must not overlap, and set_endpoint has to come before the first.
 */
#include "targets/msx_service.h"

// The generated client brings the SOAP run time, which brings the socket headers.
#include "msx_soapH.h"

// The service's own namespaces, under the name that the SOAP run time looks for. Answers may name them with another
// beginning.
SOAP_NMAC struct Namespace namespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://schemas.xmlsoap.org/soap/envelope/", nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://schemas.xmlsoap.org/soap/encoding/", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"MXCommon", "urn:msx-e3011:service/MXCommon.xsd", "*/MXCommon.xsd", nullptr},
    {"MSXE301x", "urn:msx-e3011:service/MSXE301x.xsd", "*/MSXE301x.xsd", nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

namespace {

constexpr int io_timeout_s = 5;
constexpr int connect_timeout_s = 1;
constexpr const char* no_action = "";

// The text of a zero-terminated byte array, up to its zero or its end.
std::string text_of(const MXCommon__ByteArray& bytes)
{
    std::string text;
    // The size bounds the loop if no zero comes, and a null pointer gives an empty text. The bytes
    // 'A', 'B', 0, 'C' with size 4 give "AB".
    for (int i = 0; bytes.__ptr && i < bytes.__size && bytes.__ptr[i] != 0; ++i)
        text.push_back(static_cast<char>(bytes.__ptr[i]));
    return text;
}

// Borrows the values instead of copying them, so the array handed in must live until the SOAP call
// has returned.
MSXE301x__unsignedLong16FixedArrayParam array_of(std::array<ULONG64, 16>& values)
{
    MSXE301x__unsignedLong16FixedArrayParam array;
    array.__ptr = values.data();
    array.__size = static_cast<int>(values.size());
    return array;
}

// The generated array type points at 64-bit elements, so each 32-bit value is widened into a new
// array. Casting the pointer instead would join two neighbours into one element.
std::array<ULONG64, 16> wide(const std::array<uint32_t, 16>& values)
{
    std::array<ULONG64, 16> result{};
    std::copy(values.begin(), values.end(), result.begin());
    return result;
}

} // namespace

void MsxService::ContextDeleter::operator()(soap* context) const
{
    // The order counts: the objects made on the context, then its other memory, and last the
    // context that both calls need.
    soap_destroy(context);
    soap_end(context);
    soap_free(context);
}

MsxService::MsxService() : context_(soap_new1(SOAP_IO_KEEPALIVE))
{
    if (!context_)
        return;
    soap* context = context_.get();
    soap_set_namespaces(context, namespaces);
    // Positive values are seconds to gSOAP. Without these limits a silent module would block the
    // calling thread.
    context->send_timeout = io_timeout_s;
    context->recv_timeout = io_timeout_s;
    context->connect_timeout = connect_timeout_s;
    // A send on a connection that the module has closed then returns an error instead of raising
    // SIGPIPE, which by default ends the process.
    context->socket_flags = MSG_NOSIGNAL;
}

MsxService::~MsxService() = default;

MsxService::Answer MsxService::get_module_type(std::string& text)
{
    MXCommon__ByteArrayResponse response{};
    Answer answer{soap_call_MXCommon__GetModuleType(context_.get(), url_.c_str(), no_action, &response)};
    // After a failed call both codes stay 0 and text keeps what the caller had in it; answer.call
    // alone tells of the failure.
    if (answer.call == SOAP_OK) {
        answer.return_value = response.sResponse.iReturnValue;
        answer.syserrno = response.sResponse.syserrno;
        text = text_of(response.sArray);
    }
    return finish(answer);
}

MsxService::Answer MsxService::get_channel_types(std::array<uint32_t, 16>& types)
{
    MSXE301x__AnalogInputGetChannelTypeResponse response{};
    Answer answer{
        soap_call_MSXE301x__AnalogInputGetChannelType(context_.get(), url_.c_str(), no_action, nullptr, &response)};
    if (answer.call == SOAP_OK) {
        answer.return_value = response.sResponse.iReturnValue;
        answer.syserrno = response.sResponse.syserrno;
        // A short answer leaves zeros at the end and a long one is cut at 16: with four elements,
        // types[4] to types[15] are 0.
        types.fill(0);
        for (int i = 0; response.ulType.__ptr && i < response.ulType.__size && i < int(types.size()); ++i)
            types[std::size_t(i)] = static_cast<uint32_t>(response.ulType.__ptr[i]);
    }
    return finish(answer);
}

MsxService::Answer MsxService::init_and_start_sequence(const MsxSequenceRequest& request)
{
    auto channels = wide(request.channel_list);
    auto gains = wide(request.gains);
    auto polarities = wide(request.polarities);
    MSXE301x__Response response{};
    Answer answer{soap_call_MSXE301x__AnalogInputInitAndStartSequence(
        context_.get(), url_.c_str(), no_action, request.channel_count, array_of(channels), array_of(gains),
        array_of(polarities), /*ulConversionTime*/ 50, /*ulConversionTimeUnit*/ 0, /*ulNbrOfSequence*/ 0,
        /*ulNbrMaxSequenceToTransfer*/ 1, /*ulDelayMode*/ 1, /*ulDelayTimeUnit*/ 0, request.delay_us,
        /*ulTriggerMask*/ 0, /*ulTriggerMode*/ 0, /*ulHardwareTriggerEdge*/ 0, /*ulHardwareTriggerCount*/ 0,
        /*ulByTriggerNbrOfSeqToAcquire*/ 0, /*ulDataFormat*/ 7, /*ulOption1*/ 0, /*ulOption2*/ 0, /*ulOption3*/ 0,
        &response)};
    if (answer.call == SOAP_OK) {
        answer.return_value = response.iReturnValue;
        answer.syserrno = response.syserrno;
    }
    return finish(answer);
}

MsxService::Answer MsxService::stop_and_release_sequence()
{
    MSXE301x__Response response{};
    Answer answer{
        soap_call_MSXE301x__AnalogInputStopAndReleaseSequence(context_.get(), url_.c_str(), no_action, &response)};
    if (answer.call == SOAP_OK) {
        answer.return_value = response.iReturnValue;
        answer.syserrno = response.syserrno;
    }
    return finish(answer);
}

// Asks the module, not the local C library, for the text. Like any other call it replaces the
// fault text of the one before.
MsxService::Answer MsxService::strerror(int errnum, std::string& text)
{
    MXCommon__ByteArrayResponse response{};
    Answer answer{soap_call_MXCommon__Strerror(context_.get(), url_.c_str(), no_action, errnum, &response)};
    if (answer.call == SOAP_OK) {
        answer.return_value = response.sResponse.iReturnValue;
        answer.syserrno = response.sResponse.syserrno;
        text = text_of(response.sArray);
    }
    return finish(answer);
}

// The answer's memory, and the fault with it, goes at the end of each call.
MsxService::Answer MsxService::finish(Answer answer)
{
    fault_.clear();
    if (answer.call != SOAP_OK) {
        // The fault string lies in memory that the context frees below, so it is copied first. A
        // null at either level gives an empty text.
        const char** text = soap_faultstring(context_.get());
        fault_ = text && *text ? *text : "";
    }
    // The objects that the call made, the fault among them, go before the rest of its memory.
    soap_destroy(context_.get());
    soap_end(context_.get());
    return answer;
}
