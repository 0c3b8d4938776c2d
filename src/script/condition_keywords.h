// The tests behind the condition keywords that ask other subsystems. Each answers 0 while its
// subject does not exist, as for a missing object.
#pragma once

int HasItemTest(const char* item);
int HintKeyHeldTest();
int InRectTest();
int LastGameTest();
int DoorOpenTest(const char* door, const char* instance);
int TalkSaidTest(const char* code);
int ItemInUseTest(const char* item);
int WearingTest(const char* part);
