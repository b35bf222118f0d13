#pragma once
// How the device client reads the device service's JSON replies into what a command body
// expects. Each reader answers the value or its message, which the client puts after
// "応答の読み取りに失敗しました: ". The readers of each family live in readers/.

#include "device/readers/device_info.hpp"
#include "device/readers/device_status.hpp"
#include "device/readers/passkeys.hpp"
#include "device/readers/unit_and_number.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::device::readers {

// A record whose members the application passes on as they are: the reply must be an object.
struct Record {
  const char* name;  // "BioSensorInfoDto": named in the message as "struct BioSensorInfoDto"
  qvd::Result<qvd::Json> operator()(const qvd::Json& reply) const;
};
// A list of such records: the reply must be an array of objects.
struct RecordList {
  const char* name;
  qvd::Result<qvd::Json> operator()(const qvd::Json& reply) const;
};

}  // namespace zo::device::readers
