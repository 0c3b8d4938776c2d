/*
 * Builds the globals that the interface tests run on: a main queue, optionally an interface, and a
 * scene filled with targets. A test makes the world first, adds targets, steps frames, and then
 * looks at the pending events or at a drawn picture read back from the device.
 */
#include "ui_fixture.h"

#include "platform/copy_text.h"
#include "scene/location.h"
#include "script/event_queue.h"
#include "support/event_queue_view.h"
#include "ui/interface.h"

Target::Target(const char* objectName, RECT rect, const char* events, const char* caption, TypeTag tag) {
  CopyText(name, objectName);
  CopyText(defaultEvents, events);
  CopyText(defaultCaption, caption);
  screenRect = rect;
  typeTag = tag;
  active = 1;
  visible = 1;
}

InterfaceWorld::InterfaceWorld(bool withInterface) {
  TheEventQueue = new EventQueue;
  // The pointer is not kept here, since Frame and the destructor reach the interface through
  // TheInterface.
  if (withInterface) new Interface;
  scene = new Scene;
  TheCurrentScene = scene;
}

InterfaceWorld::~InterfaceWorld() {
  delete TheInterface;
  // Cleared before the delete, so that code run by the scene's destructor finds no current scene.
  TheCurrentScene = nullptr;
  delete scene;
  delete TheEventQueue;
  TheEventQueue = nullptr;
}

Target* InterfaceWorld::Add(const char* objectName, RECT rect, const char* events, const char* caption, TypeTag tag) {
  Target* target = new Target(objectName, rect, events, caption, tag);
  scene->objects->objects.push_back(target);
  // The count is held apart from the vector, so both must grow together.
  ++scene->objects->count;
  return target;
}

void InterfaceWorld::Frame(float dt) {
  TheEventQueue->Update(dt);
  if (TheInterface) TheInterface->Update(dt);
}

std::string InterfaceWorld::Pending() const {
  std::string all;
  for (const std::string& e : PendingEvents(*TheEventQueue)) all += (all.empty() ? "" : ", ") + e;
  return all;
}

d3d8test::Image DrawInterfaceFrame(IDirect3DDevice8* device, std::uint32_t background) {
  TheInterface->Update(0);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
  device->BeginScene();
  TheInterface->Draw();
  device->EndScene();
  return d3d8test::ReadBackBuffer(device);
}
