#pragma once

#include "targets/opc_client_api.h"

/// The entry points of the OPC client library, all resolved.
struct OpcClientLibrary {
    decltype(&WTclientRevision) revision;
    decltype(&WTclientCoInit) co_init;
    decltype(&WTclientCoUninit) co_uninit;
    decltype(&NumberOfOPCServers) number_of_servers;
    decltype(&GetOPCServerName) server_name;
    decltype(&ConnectOPC) connect;
    decltype(&AddOPCGroup) add_group;
    decltype(&AddOPCItem) add_item;
    decltype(&SetItemUpdateHandle) set_item_update_handle;
    decltype(&GetOPCItemType) item_type;
    decltype(&NumberOfItemProperties) number_of_properties;
    decltype(&GetItemPropertyDescription) property_description;
    decltype(&ReadPropertyValue) read_property;
    decltype(&EnableOPCNotification) enable_notification;
    decltype(&ReadOPCItemFromDevice) read_item;
    decltype(&WriteOPCItem) write_item;
    decltype(&NumberOfOPCItems) number_of_items;
    decltype(&GetOPCItemName) item_name;
    decltype(&RemoveOPCGroup) remove_group;
    decltype(&DisconnectOPC) disconnect;

    /// Loads "WTclient" on the first call; null, then and later, when it or one of its entry points is missing.
    static const OpcClientLibrary* get();
};
