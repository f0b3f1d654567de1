/* The stand-in driver: a kernel driver that loads, attaches one device object to the adapter
   that Plug and Play gives it, and unloads. It lets the driver package go through Windows'
   device installation for real. Like the product's driver it answers the setup's control
   requests on the first free "\\.\ScsiN:": interface version 5 and a disk list, so the setup
   sees a driver of this interface running. The value "StandinDisks" (REG_DWORD) in the driver's
   service key, read at each request, says what the list holds: 0 or none no disks, 1 one disk,
   2 a list that cannot be read. */
#include <ntddk.h>

typedef struct {
  PDEVICE_OBJECT lower;
} Extension;

#define MINIPORT_REQUEST 0x4D008
#define HEADER_LENGTH 28
#define INTERFACE_QUERY 0x80E10001u
#define DISK_LIST 0x80E10004u

static PDEVICE_OBJECT control_device;
static UNICODE_STRING control_link;
static WCHAR control_link_name[32];
static WCHAR service_key[512];

static ULONG disks_mode(void) {
  UNICODE_STRING path, name;
  RtlInitUnicodeString(&path, service_key);
  RtlInitUnicodeString(&name, L"StandinDisks");
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &path, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, NULL, NULL);
  HANDLE key = NULL;
  if (!NT_SUCCESS(ZwOpenKey(&key, KEY_READ, &attributes))) return 0;
  UCHAR buffer[sizeof(KEY_VALUE_PARTIAL_INFORMATION) + sizeof(ULONG)];
  ULONG size = 0;
  ULONG mode = 0;
  if (NT_SUCCESS(ZwQueryValueKey(key, &name, KeyValuePartialInformation, buffer, sizeof buffer, &size))) {
    const KEY_VALUE_PARTIAL_INFORMATION* value = (const KEY_VALUE_PARTIAL_INFORMATION*)buffer;
    if (value->Type == REG_DWORD && value->DataLength == sizeof(ULONG)) mode = *(const ULONG*)value->Data;
  }
  ZwClose(key);
  return mode;
}

static void unload(PDRIVER_OBJECT driver) {
  (void)driver;
  if (control_device) {
    IoDeleteSymbolicLink(&control_link);
    IoDeleteDevice(control_device);
    control_device = NULL;
  }
}

static NTSTATUS add_device(PDRIVER_OBJECT driver, PDEVICE_OBJECT physical) {
  PDEVICE_OBJECT device = NULL;
  NTSTATUS status =
      IoCreateDevice(driver, sizeof(Extension), NULL, FILE_DEVICE_CONTROLLER, 0, FALSE, &device);
  if (!NT_SUCCESS(status)) return status;
  Extension* extension = (Extension*)device->DeviceExtension;
  extension->lower = IoAttachDeviceToDeviceStack(device, physical);
  if (!extension->lower) {
    IoDeleteDevice(device);
    return STATUS_NO_SUCH_DEVICE;
  }
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  return STATUS_SUCCESS;
}

static ULONG get_u32(const UCHAR* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | ((ULONG)bytes[3] << 24);
}

static void put_u32(UCHAR* bytes, ULONG value) {
  for (int i = 0; i < 4; ++i) bytes[i] = (UCHAR)(value >> (8 * i));
}

/* The header, then the room the caller gave: the answer's length goes into the header. */
static NTSTATUS answer(PIRP irp, PIO_STACK_LOCATION stack) {
  irp->IoStatus.Information = 0;
  if (stack->MajorFunction != IRP_MJ_DEVICE_CONTROL) return STATUS_SUCCESS;
  if (stack->Parameters.DeviceIoControl.IoControlCode != MINIPORT_REQUEST)
    return STATUS_INVALID_DEVICE_REQUEST;
  UCHAR* request = (UCHAR*)irp->AssociatedIrp.SystemBuffer;
  const ULONG in = stack->Parameters.DeviceIoControl.InputBufferLength;
  const ULONG out = stack->Parameters.DeviceIoControl.OutputBufferLength;
  if (!request || in < HEADER_LENGTH || out < in || RtlCompareMemory(request + 4, "QVRAMDSK", 8) != 8) {
    return STATUS_INVALID_PARAMETER;
  }
  const ULONG room = get_u32(request + 24);
  if (room > in - HEADER_LENGTH) return STATUS_INVALID_PARAMETER;
  ULONG length = 0;
  ULONG code = 0;
  RtlZeroMemory(request + HEADER_LENGTH, room);
  switch (get_u32(request + 16)) {
    case INTERFACE_QUERY:
      if (room < 24) {
        code = (ULONG)STATUS_BUFFER_TOO_SMALL;
        break;
      }
      put_u32(request + HEADER_LENGTH, 5);
      length = 24;
      break;
    case DISK_LIST: {
      const ULONG mode = disks_mode();
      if (mode == 2) {
        code = (ULONG)STATUS_UNSUCCESSFUL;
        break;
      }
      length = mode == 1 ? 8 + 56 : 8;
      if (room < length) {
        code = (ULONG)STATUS_BUFFER_TOO_SMALL;
        length = 0;
        break;
      }
      put_u32(request + HEADER_LENGTH, mode == 1 ? 1 : 0);
      break;
    }
    default:
      code = (ULONG)STATUS_INVALID_DEVICE_REQUEST;
      break;
  }
  put_u32(request + 20, code);
  put_u32(request + 24, length);
  irp->IoStatus.Information = HEADER_LENGTH + room;
  return STATUS_SUCCESS;
}

/* Requests to the control device are answered; every other request goes down the stack, and
   on removal the device object goes too. */
static NTSTATUS dispatch(PDEVICE_OBJECT device, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  if (device == control_device) {
    const NTSTATUS status = answer(irp, stack);
    irp->IoStatus.Status = status;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
  }
  Extension* extension = (Extension*)device->DeviceExtension;
  PDEVICE_OBJECT lower = extension->lower;
  const int removing = stack->MajorFunction == IRP_MJ_PNP && stack->MinorFunction == IRP_MN_REMOVE_DEVICE;
  if (stack->MajorFunction == IRP_MJ_PNP) irp->IoStatus.Status = STATUS_SUCCESS;
  IoSkipCurrentIrpStackLocation(irp);
  NTSTATUS status = IoCallDriver(lower, irp);
  if (removing) {
    IoDetachDevice(lower);
    IoDeleteDevice(device);
  }
  return status;
}

static void create_control_device(PDRIVER_OBJECT driver) {
  UNICODE_STRING name;
  RtlInitUnicodeString(&name, L"\\Device\\QvRamDiskControl");
  if (!NT_SUCCESS(IoCreateDevice(driver, 0, &name, FILE_DEVICE_CONTROLLER, 0, FALSE, &control_device))) {
    control_device = NULL;
    return;
  }
  static const WCHAR prefix[] = L"\\DosDevices\\Scsi";
  for (int port = 0; port < 64; ++port) {
    int at = 0;
    for (; prefix[at]; ++at) control_link_name[at] = prefix[at];
    if (port >= 10) control_link_name[at++] = (WCHAR)(L'0' + port / 10);
    control_link_name[at++] = (WCHAR)(L'0' + port % 10);
    control_link_name[at++] = L':';
    control_link_name[at] = 0;
    RtlInitUnicodeString(&control_link, control_link_name);
    if (NT_SUCCESS(IoCreateSymbolicLink(&control_link, &name))) {
      control_device->Flags &= ~DO_DEVICE_INITIALIZING;
      return;
    }
  }
  IoDeleteDevice(control_device);
  control_device = NULL;
}

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path) {
  const USHORT units = registry_path->Length / sizeof(WCHAR);
  if (units < sizeof service_key / sizeof(WCHAR)) {
    RtlCopyMemory(service_key, registry_path->Buffer, registry_path->Length);
    service_key[units] = 0;
  }
  for (int i = 0; i <= IRP_MJ_MAXIMUM_FUNCTION; ++i) driver->MajorFunction[i] = dispatch;
  driver->DriverExtension->AddDevice = add_device;
  driver->DriverUnload = unload;
  create_control_device(driver);
  return STATUS_SUCCESS;
}
