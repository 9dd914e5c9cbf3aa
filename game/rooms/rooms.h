/*
 * Declares one entry point that registers all the rooms, and the twenty group functions it calls,
 * each covering five rooms.
 */
#pragma once
// Registration of every room script, one list per room folder (explicit, so static linking keeps them).
namespace lumi {

// A forward declaration is enough, since the registry is only passed by reference here.
class TypeRegistry;

// Calls every function below on the same registry, so a caller that uses this one needs none of
// the others.
void RegisterRoomTypes(TypeRegistry& r);
void RegisterRooms001To005(TypeRegistry& r);
void RegisterRooms006To010(TypeRegistry& r);
void RegisterRooms011To015(TypeRegistry& r);
void RegisterRooms016To020(TypeRegistry& r);
void RegisterRooms021To025(TypeRegistry& r);
void RegisterRooms026To030(TypeRegistry& r);
void RegisterRooms031To035(TypeRegistry& r);
void RegisterRooms036To040(TypeRegistry& r);
void RegisterRooms041To045(TypeRegistry& r);
void RegisterRooms046To050(TypeRegistry& r);
void RegisterRooms051To055(TypeRegistry& r);
void RegisterRooms056To060(TypeRegistry& r);
void RegisterRooms061To065(TypeRegistry& r);
void RegisterRooms066To070(TypeRegistry& r);
void RegisterRooms071To075(TypeRegistry& r);
void RegisterRooms076To080(TypeRegistry& r);
void RegisterRooms081To085(TypeRegistry& r);
void RegisterRooms086To090(TypeRegistry& r);
void RegisterRooms091To095(TypeRegistry& r);
void RegisterRooms096To100(TypeRegistry& r);

}  // namespace lumi
