/*
 * Builds a protobuf request with only its type field set.
 */
#include "App/Source/XPCConnection/RequestOfType.h"

kavrin::XPCRequest requestOfType(kavrin::Type type) {
    kavrin::XPCRequest request;
    request.set_type(type);
    return request;
}
