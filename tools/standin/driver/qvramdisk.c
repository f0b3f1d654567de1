/* The stand-in driver: a kernel driver that loads, attaches one device object to the adapter
   that Plug and Play gives it, and unloads; nothing else. It lets the driver package go through
   Windows' device installation for real. */
#include <ntddk.h>

typedef struct {
  PDEVICE_OBJECT lower;
} Extension;

static void unload(PDRIVER_OBJECT driver) { (void)driver; }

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

/* Every request goes down the stack; on removal the device object goes too. */
static NTSTATUS pass_down(PDEVICE_OBJECT device, PIRP irp) {
  Extension* extension = (Extension*)device->DeviceExtension;
  PDEVICE_OBJECT lower = extension->lower;
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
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

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path) {
  (void)registry_path;
  for (int i = 0; i <= IRP_MJ_MAXIMUM_FUNCTION; ++i) driver->MajorFunction[i] = pass_down;
  driver->DriverExtension->AddDevice = add_device;
  driver->DriverUnload = unload;
  return STATUS_SUCCESS;
}
