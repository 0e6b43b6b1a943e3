/*
 * Holds the strings shared by the code that writes the preferences and the code that reads them.
 * Some texts appear under several names because one string serves in several roles, above all as
 * an interface or protocol type and as the entity key that holds its settings. Changing a text
 * makes entries already stored under the old one unreachable.
 */
#pragma once

// Keys and values of the network preferences, the entity names of a service
// and the interface and protocol types.

// Entities
inline constexpr const char* kSCEntNetInterface = "Interface";
inline constexpr const char* kSCEntNetIPv4 = "IPv4";
inline constexpr const char* kSCEntNetIPSec = "IPSec";
// Must equal the PPP interface type, since an interface's configuration is looked up under its
// type.
inline constexpr const char* kSCEntNetPPP = "PPP";
inline constexpr const char* kSCEntNetDNS = "DNS";

// Interface and protocol types
inline constexpr const char* kSCNetworkInterfaceTypeIPv4 = "IPv4";
inline constexpr const char* kSCNetworkInterfaceTypeL2TP = "L2TP";
inline constexpr const char* kSCNetworkInterfaceTypePPP = "PPP";
// Must equal the IPv4 entity name, as a protocol's type is used directly as the key in the
// service.
inline constexpr const char* kSCNetworkProtocolTypeIPv4 = "IPv4";
inline constexpr const char* kSCNetworkProtocolTypeDNS = "DNS";

// Interface entity
inline constexpr const char* kSCPropNetInterfaceType = "Type";
// The layer directly below the one in Type, such as L2TP under PPP.
inline constexpr const char* kSCPropNetInterfaceSubType = "SubType";

// Service
inline constexpr const char* kSCPropUserDefinedName = "UserDefinedName";
inline constexpr const char* kSCPropNetServiceEnabled = "Enabled";

// IPv4
inline constexpr const char* kSCPropNetIPv4ConfigMethod = "ConfigMethod";
// A value, not a key; it is the default method given to a new service's IPv4 entity.
inline constexpr const char* kSCValNetIPv4ConfigMethodPPP = "PPP";
inline constexpr const char* kSCPropNetOverridePrimary = "OverridePrimary";

// PPP
inline constexpr const char* kSCPropNetPPPAuthName = "AuthName";
inline constexpr const char* kSCPropNetPPPAuthPassword = "AuthPassword";
inline constexpr const char* kSCPropNetPPPAuthPasswordEncryption = "AuthPasswordEncryption";
inline constexpr const char* kSCValNetPPPAuthPasswordEncryptionKeychain = "Keychain";
inline constexpr const char* kSCPropNetPPPCommRemoteAddress = "CommRemoteAddress";
inline constexpr const char* kSCPropNetPPPLastCause = "LastCause";
inline constexpr const char* kSCPropNetPPPStatus = "Status";

// IPsec
inline constexpr const char* kSCPropNetIPSecAuthenticationMethod = "AuthenticationMethod";
inline constexpr const char* kSCValNetIPSecAuthenticationMethodSharedSecret = "SharedSecret";
inline constexpr const char* kSCPropNetIPSecSharedSecretEncryption = "SharedSecretEncryption";
inline constexpr const char* kSCValNetIPSecSharedSecretEncryptionKeychain = "Keychain";
inline constexpr const char* kSCPropNetIPSecSharedSecret = "SharedSecret";
